// The rules of the help widget's support frame: its address, the origin its
// messages must come from, the contact link and the dialog's size.

export const SUPPORT_PRODUCT_ID = "kestrelon";
export const SUPPORT_LOCALE = "en";
export const SUPPORT_CLOSE_MESSAGE = "support:close";

// "https://kestrelon.dev" → "https://kestrelon.dev/support/kestrelon?locale=en"
export function supportPageUrl(base: string, product = SUPPORT_PRODUCT_ID, locale = SUPPORT_LOCALE): string {
  const trimmed = base.replace(/\/+$/, "");
  return `${trimmed}/support/${encodeURIComponent(product)}?locale=${encodeURIComponent(locale)}`;
}

// The origin the support page's messages come from, or null for an address
// that has none.
export function supportOrigin(base: string): string | null {
  try {
    const origin = new URL(base).origin;
    return origin === "null" ? null : origin;
  } catch {
    return null;
  }
}

// A `support:close` counts only from the support origin and from the frame's
// own window; anything else posted to the page is ignored.
export function isSupportClose(
  message: Pick<MessageEvent, "origin" | "source" | "data">,
  origin: string | null,
  frameWindow: unknown,
): boolean {
  if (!origin || message.origin !== origin) return false;
  if (!frameWindow || message.source !== frameWindow) return false;
  const data = message.data as { type?: unknown } | null;
  return !!data && typeof data === "object" && data.type === SUPPORT_CLOSE_MESSAGE;
}

// The "Contact support directly" link is offered for a secure web address or
// an e-mail link only.
export function contactLink(contact: string): string | null {
  try {
    const url = new URL(contact.trim());
    return url.protocol === "https:" || url.protocol === "mailto:" ? url.href : null;
  } catch {
    return null;
  }
}

export interface HelpDialogSize {
  width: number;
  height: number;
  frameHeight: number;
}

const MARGIN_PX = 32; // 2rem
const HEADER_AND_LINK_PX = 100;
const HEADER_AND_LINKS_PX = 144;

// min(440, width − 2rem) × min(720, height − 2rem); the frame takes the
// height less the header and the links under it.
export function helpDialogSize(windowWidth: number, windowHeight: number, withContact: boolean): HelpDialogSize {
  const width = Math.max(0, Math.min(440, windowWidth - MARGIN_PX));
  const height = Math.max(0, Math.min(720, windowHeight - MARGIN_PX));
  const frameHeight = Math.max(0, height - (withContact ? HEADER_AND_LINKS_PX : HEADER_AND_LINK_PX));
  return { width, height, frameHeight };
}
