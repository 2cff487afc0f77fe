import { useRef, useState } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { unopenedLinkStore } from "@/lib/outsideLink";
import { useStore } from "@/lib/store";

const selectLink = (link: ReturnType<typeof unopenedLinkStore.get>) => link;

// Copies through the clipboard API where the page may use it, else through
// the selected field (the app's own scheme is not a secure context everywhere).
async function copyText(field: HTMLInputElement): Promise<boolean> {
  field.select();
  try {
    if (navigator.clipboard) {
      await navigator.clipboard.writeText(field.value);
      return true;
    }
  } catch {
    // Falls through to the selection.
  }
  return document.execCommand("copy");
}

// Shown when the desktop could not open an outside link: the address,
// selectable, with a Copy button, above every other layer.
export function UnopenedLinkDialog() {
  const link = useStore(unopenedLinkStore, selectLink);
  const [copied, setCopied] = useState<"" | "Copied" | "Copy failed: select the address and copy it">("");
  const field = useRef<HTMLInputElement>(null);
  const close = (open: boolean) => {
    if (open) return;
    unopenedLinkStore.set(null);
    setCopied("");
  };
  const copy = async () => {
    if (field.current)
      setCopied((await copyText(field.current)) ? "Copied" : "Copy failed: select the address and copy it");
  };
  return (
    <Dialog.Root open={link !== null} onOpenChange={close}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-backdrop fixed inset-0 z-[200] bg-black/60" />
        <Dialog.Content
          data-testid="unopened-link"
          onOpenAutoFocus={(event) => {
            event.preventDefault();
            field.current?.select();
            field.current?.focus();
          }}
          className="glass-prominent fixed top-1/2 left-1/2 z-[210] flex w-[calc(100vw-2rem)] max-w-lg -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl p-5"
        >
          <div className="flex items-center justify-between">
            <Dialog.Title className="text-lg font-semibold">The link could not be opened</Dialog.Title>
            <Dialog.Close
              aria-label="Close"
              className="rounded-md p-1 text-muted-foreground hover:bg-white/10 hover:text-foreground"
            >
              <X className="size-4" aria-hidden />
            </Dialog.Close>
          </div>
          <Dialog.Description className="text-sm text-muted-foreground">
            This desktop has no program to open it with. Copy the address into a web browser.
          </Dialog.Description>
          <div className="flex gap-2">
            <input
              ref={field}
              readOnly
              value={link?.url ?? ""}
              aria-label="Address"
              data-testid="unopened-link-address"
              className="min-w-0 flex-1 rounded-md border border-border bg-black/30 px-2 py-1.5 font-mono text-sm select-text"
              onFocus={(event) => event.currentTarget.select()}
            />
            <button
              type="button"
              onClick={() => void copy()}
              data-testid="unopened-link-copy"
              className="rounded-md bg-action px-3 py-1.5 text-sm font-medium text-action-foreground hover:bg-action-hover"
            >
              Copy
            </button>
          </div>
          <p role="status" className="min-h-5 text-sm text-muted-foreground" data-testid="unopened-link-copied">
            {copied}
          </p>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
