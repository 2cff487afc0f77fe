// The profile picker's pure rules: where the menu goes and where keyboard
// focus moves.

export const MENU_GAP_PX = 8;
export const MENU_EDGE_PX = 8;

export interface MenuPosition {
  top: number;
  right: number;
}

// Top edge 8 px below the button; right edge aligned with the button's, but
// never closer than 8 px to the window's right edge.
export function menuPosition(button: { bottom: number; right: number }, windowWidth: number): MenuPosition {
  return { top: button.bottom + MENU_GAP_PX, right: Math.max(MENU_EDGE_PX, windowWidth - button.right) };
}

export type MenuKeyOutcome = { focus: number } | { close: true } | null;

// Down and Up wrap around; Home and End jump to the ends; Escape closes.
// Other keys are not the menu's.
export function menuKey(key: string, current: number, count: number): MenuKeyOutcome {
  switch (key) {
    case "Escape":
      return { close: true };
    case "ArrowDown":
      return { focus: (current + 1) % count };
    case "ArrowUp":
      return { focus: (current - 1 + count) % count };
    case "Home":
      return { focus: 0 };
    case "End":
      return { focus: count - 1 };
    default:
      return null;
  }
}
