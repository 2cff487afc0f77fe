import { Activity, useEffect, useRef, useState } from "react";
import * as Dialog from "@radix-ui/react-dialog";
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

// The floating Help button and its dialog with the maker's support page.
//
// The dialog is the same Radix Dialog as the app's others (focus moved in and
// trapped, Escape for the topmost layer only, the rest of the page hidden from
// assistive technology, the focus back on the Help button). Its frame, once
// loaded, stays loaded: the content is mounted on the first opening and kept,
// and a hidden Activity takes it out of view and out of the page's focus,
// Escape and aria-hidden bookkeeping while closed. Radix would otherwise
// unmount the content, and the support page with it.
export function HelpWidget({ addresses, openLink = defaultOpenLink }: HelpWidgetProps) {
  const [open, setOpen] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const frameRef = useRef<HTMLIFrameElement>(null);

  const pageUrl = supportPageUrl(addresses.supportBaseUrl);
  const origin = supportOrigin(addresses.supportBaseUrl);
  const contact = contactLink(addresses.supportContact);
  const windowSize = useWindowSize();
  const size = helpDialogSize(windowSize.width, windowSize.height, contact !== null);

  const changeOpen = (next: boolean) => {
    if (next) setLoaded(true);
    setOpen(next);
  };

  useEffect(() => {
    if (!open) return;
    const onMessage = (event: MessageEvent) => {
      if (isSupportClose(event, origin, frameRef.current?.contentWindow)) setOpen(false);
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
  }, [open, origin]);

  const openOutside = (url: string) => (event: React.MouseEvent) => {
    event.preventDefault();
    openLink(url);
  };

  return (
    <Dialog.Root open={open} onOpenChange={changeOpen}>
      <Dialog.Trigger
        data-testid="help-button"
        className="fixed z-[100] inline-flex min-h-12 items-center gap-2 rounded-full bg-action px-5 font-medium text-action-foreground shadow-lg hover:bg-action-hover focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        style={{
          right: "max(1rem, calc(env(safe-area-inset-right) + 1rem))",
          bottom: "max(1rem, calc(env(safe-area-inset-bottom) + 1rem))",
        }}
      >
        <CircleHelp className="size-5" aria-hidden />
        Help
      </Dialog.Trigger>
      {loaded && (
        <Activity mode={open ? "visible" : "hidden"}>
          <Dialog.Portal forceMount>
            <div className="fixed inset-0 z-[110]" hidden={!open} data-testid="help-layer">
              <Dialog.Overlay className="dialog-backdrop absolute inset-0 bg-black/60" />
              <Dialog.Content
                aria-describedby={undefined}
                className="absolute flex flex-col overflow-hidden rounded-2xl border border-[#6074cb] bg-[hsl(231_37%_14%)] shadow-2xl"
                style={{ right: "1rem", bottom: "1rem", width: size.width, height: size.height }}
              >
                <div className="flex h-14 shrink-0 items-center justify-between border-b border-border px-4">
                  <Dialog.Title className="font-semibold">Help</Dialog.Title>
                  <Dialog.Close
                    aria-label="Close help"
                    className="flex size-8 items-center justify-center rounded-md text-xl leading-none hover:bg-muted"
                  >
                    ×
                  </Dialog.Close>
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
                    <ExternalLink className="size-3.5" aria-hidden />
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
              </Dialog.Content>
            </div>
          </Dialog.Portal>
        </Activity>
      )}
    </Dialog.Root>
  );
}
