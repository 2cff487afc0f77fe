// Opens an outside page from the wizard: through the shell's default
// handler, and when the shell fails, in a new window of the webview.

export interface OpenLinkDeps {
  shellOpen: (url: string) => Promise<void>;
  newWindow: (url: string) => void;
  logError: (...args: unknown[]) => void;
}

export async function openWizardLink(url: string, deps: OpenLinkDeps): Promise<void> {
  try {
    await deps.shellOpen(url);
  } catch (error) {
    deps.logError("Failed to open URL:", error);
    try {
      deps.newWindow(url);
    } catch {
      // Nothing else can show the page.
    }
  }
}
