import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@fontsource/poppins/latin-400.css";
import "@fontsource/poppins/latin-500.css";
import "@fontsource/poppins/latin-600.css";
import "@fontsource/poppins/latin-700.css";
import "@fontsource/poppins/latin-ext-400.css";
import "@fontsource/poppins/latin-ext-700.css";
import App from "./App";
import { blurIsCostly, invoke } from "@/lib/bridge";
import { ERROR_LEVEL, forwardConsoleErrors } from "@/lib/consoleForwarding";
import "./index.css";

// Without the compositing renderer a backdrop blur is repainted in software on
// every change beneath it: the glass surfaces turn opaque instead.
if (blurIsCostly()) document.documentElement.classList.add("no-blur");

forwardConsoleErrors(console, (message) => invoke("plugin:log|log", { level: ERROR_LEVEL, message }));

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
