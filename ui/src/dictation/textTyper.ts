// Types dictated text into the focused window through `type_text`, one
// request at a time: a request while another is in flight is refused and
// nothing is typed for it. A failure shows the fixed text "Failed to inject
// text: Unknown error"; the backend's own text goes to the console.
//
//   const typer = new TextTyper(invoke, (error) => setOutputError(error));
//   await typer.type("hello"); // true when typed

import { logger } from "@/lib/logger";

export const INJECT_FAILURE_TEXT = "Failed to inject text: Unknown error";

export class TextTyper {
  private inFlight = false;

  constructor(
    private readonly invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>,
    private readonly setOutputError: (error: string) => void,
  ) {}

  get busy(): boolean {
    return this.inFlight;
  }

  async type(text: string): Promise<boolean> {
    if (this.inFlight || text.trim() === "") return false;
    this.inFlight = true;
    try {
      await this.invoke("type_text", { text });
      logger.log("Text injected successfully:", text.length);
      return true;
    } catch (error) {
      logger.error("Failed to inject text:", error);
      this.setOutputError(INJECT_FAILURE_TEXT);
      return false;
    } finally {
      this.inFlight = false;
    }
  }
}
