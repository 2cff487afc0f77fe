import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { CircleHelp, ExternalLink } from "lucide-react";
import { openOutsideLink } from "@/lib/outsideLink";
import type { OutsideAddresses } from "@/help/outsideAddresses";
import { contactLink, helpDialogSize, isSupportClose, supportOrigin, supportPageUrl } from "@/help/supportFrame";

export interface HelpWidgetProps {
  addresses: OutsideAddresses;
  openLink?: (url: string) => void;
}

function defaultOpenLink(url: string): void {
  void openOutsideLink(url);
}

function useWindowSize(): { width: number; height: number } {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const update = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, []);
  return size;
}

const FOCUSABLE = 'button, [href], iframe, [tabindex]:not([tabindex="-1"])';

// The floating Help button and its dialog with the maker's support page. The
// frame is loaded on the first opening and kept (hidden) while closed.
export function HelpWidget({ addresses, openLink = defaultOpenLink }: HelpWidgetProps) {
  const [open, setOpen] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  const frameRef = useRef<HTMLIFrameElement>(null);
  const dialogId = useId();
  const titleId = useId();

  const pageUrl = supportPageUrl(addresses.supportBaseUrl);
  const origin = supportOrigin(addresses.supportBaseUrl);
  const contact = contactLink(addresses.supportContact);
  const windowSize = useWindowSize();
  const size = helpDialogSize(windowSize.width, windowSize.height, contact !== null);

  const close = useCallback(() => {
    setOpen(false);
    buttonRef.current?.focus();
  }, []);

  const show = () => {
    setLoaded(true);
    setOpen(true);
  };

  useEffect(() => {
    if (open) closeRef.current?.focus();
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onMessage = (event: MessageEvent) => {
      if (isSupportClose(event, origin, frameRef.current?.contentWindow)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      // A dialog above this one (an address to copy) takes its own Escape first.
      if (event.key === "Escape" && !event.defaultPrevented) {
        event.preventDefault();
        close();
      }
    };
    window.addEventListener("message", onMessage);
    document.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("message", onMessage);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, origin, close]);

  // Keeps Tab inside the dialog while it is open.
  const trapTab = (event: ReactKeyboardEvent) => {
    if (event.key !== "Tab" || !dialogRef.current) return;
    const items = [...dialogRef.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  const openOutside = (url: string) => (event: React.MouseEvent) => {
    event.preventDefault();
    openLink(url);
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={dialogId}
        data-testid="help-button"
        className="fixed z-[100] inline-flex min-h-12 items-center gap-2 rounded-full bg-action px-5 font-medium text-action-foreground shadow-lg hover:bg-action-hover focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        style={{
          right: "max(1rem, calc(env(safe-area-inset-right) + 1rem))",
          bottom: "max(1rem, calc(env(safe-area-inset-bottom) + 1rem))",
        }}
        onClick={() => (open ? close() : show())}
      >
        <CircleHelp className="size-5" aria-hidden />
        Help
      </button>
      {loaded && (
        <div className="fixed inset-0 z-[110]" hidden={!open} data-testid="help-layer">
          <div className="absolute inset-0 bg-black/60" aria-hidden="true" />
          <div
            ref={dialogRef}
            id={dialogId}
            role="dialog"
            aria-modal="true"
            aria-labelledby={titleId}
            onKeyDown={trapTab}
            className="absolute flex flex-col overflow-hidden rounded-2xl border border-[#6074cb] bg-[hsl(231_37%_14%)] shadow-2xl"
            style={{ right: "1rem", bottom: "1rem", width: size.width, height: size.height }}
          >
            <div className="flex h-14 shrink-0 items-center justify-between border-b border-border px-4">
              <h2 id={titleId} className="font-semibold">
                Help
              </h2>
              <button
                ref={closeRef}
                type="button"
                aria-label="Close help"
                className="flex size-8 items-center justify-center rounded-md text-xl leading-none hover:bg-muted"
                onClick={close}
              >
                ×
              </button>
            </div>
            <iframe
              ref={frameRef}
              src={pageUrl}
              title="Support chat"
              referrerPolicy="no-referrer"
              sandbox="allow-scripts allow-same-origin allow-forms allow-popups"
              className="w-full shrink-0 border-0 bg-white"
              style={{ height: size.frameHeight }}
              data-testid="support-frame"
            />
            <div className="flex flex-1 flex-col items-center justify-center gap-1 px-4 text-sm">
              <a
                href={pageUrl}
                rel="noreferrer"
                className="inline-flex items-center gap-1 text-[hsl(230_70%_78%)] hover:underline"
                onClick={openOutside(pageUrl)}
              >
                Not loading? Open help in a new tab
                <ExternalLink className="size-3.5" />
              </a>
              {contact && (
                <a
                  href={contact}
                  rel="noreferrer"
                  className="text-muted-foreground hover:text-foreground hover:underline"
                  onClick={openOutside(contact)}
                >
                  Contact support directly
                </a>
              )}
            </div>
          </div>
        </div>
      )}
    </>
  );
}
