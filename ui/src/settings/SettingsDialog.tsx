import { useEffect, useRef } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { Save, X } from "lucide-react";
import { readAdapterStatuses } from "@/adapters/adapterStore";
import { AiSection } from "@/settings/sections/AiSection";
import { InputSection } from "@/settings/sections/InputSection";
import { PrivacySection } from "@/settings/sections/PrivacySection";
import { SystemSection } from "@/settings/sections/SystemSection";
import { ToolAdaptersSection } from "@/settings/sections/ToolAdaptersSection";

interface SettingsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

// Every control takes effect (and is stored, where it is stored) the moment it
// changes; "Cancel" and "Save Changes" only close the dialog.
export function SettingsDialog({ open, onOpenChange }: SettingsDialogProps) {
  const close = () => onOpenChange(false);
  const opener = useRef<HTMLElement | null>(null);
  // A tool's file may have been edited by hand since the last read.
  useEffect(() => {
    if (open) void readAdapterStatuses();
  }, [open]);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-backdrop fixed inset-0 z-[150] bg-black/60 backdrop-blur-sm" />
        <Dialog.Content
          aria-describedby={undefined}
          onOpenAutoFocus={() => {
            opener.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
          }}
          onCloseAutoFocus={(event) => {
            // WebKit does not focus a button on a click: without a focused
            // opener the focus goes back to the gear, never to the page's body.
            const back =
              opener.current && opener.current !== document.body && opener.current.isConnected
                ? opener.current
                : document.querySelector<HTMLElement>("button[aria-label=Settings]");
            if (back) {
              event.preventDefault();
              back.focus();
            }
          }}
          className="glass-prominent fixed top-1/2 left-1/2 z-[160] flex max-h-[85vh] w-[calc(100vw-2rem)] max-w-2xl -translate-x-1/2 -translate-y-1/2 flex-col rounded-xl"
        >
          <div className="flex items-center justify-between border-b border-white/10 px-5 py-3">
            <Dialog.Title className="text-lg font-semibold">Settings</Dialog.Title>
            <Dialog.Close
              aria-label="Close"
              className="rounded-md p-1 text-muted-foreground hover:bg-white/10 hover:text-foreground"
            >
              <X size={18} />
            </Dialog.Close>
          </div>
          <div className="min-h-0 flex-1 space-y-6 overflow-y-auto px-5 py-4">
            <ToolAdaptersSection />
            <InputSection />
            <SystemSection />
            <AiSection />
            <PrivacySection />
          </div>
          <div className="flex justify-end gap-2 border-t border-white/10 px-5 py-3">
            <button
              type="button"
              onClick={close}
              className="rounded-md border border-white/20 px-3 py-1.5 text-sm hover:bg-white/5"
            >
              Cancel
            </button>
            <button
              type="button"
              onClick={close}
              className="flex items-center gap-1.5 rounded-md bg-action px-3 py-1.5 text-sm font-medium text-action-foreground hover:bg-action-hover"
            >
              <Save size={16} />
              Save Changes
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
