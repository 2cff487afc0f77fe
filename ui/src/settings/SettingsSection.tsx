import type { ReactNode } from "react";

// One section of the Settings dialog: a heading (with its icon) over its controls.
export function SettingsSection({
  heading,
  icon,
  id,
  children,
}: {
  heading: string;
  icon?: ReactNode;
  id: string;
  children?: ReactNode;
}) {
  return (
    <section data-section={id} aria-labelledby={`settings-${id}`} className="space-y-3">
      <h3 id={`settings-${id}`} className="flex items-center gap-2 text-base font-semibold">
        {icon}
        {heading}
      </h3>
      {children}
    </section>
  );
}
