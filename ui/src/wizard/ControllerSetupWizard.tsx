import { useEffect, useMemo, useReducer, useState, type ReactNode } from "react";
import * as Dialog from "@radix-ui/react-dialog";
import {
  Apple,
  ArrowLeft,
  Bluetooth,
  CheckCircle2,
  ChevronRight,
  ExternalLink,
  Gamepad2,
  Monitor,
  RefreshCw,
  Terminal,
  Usb,
  Wifi,
} from "lucide-react";
import { detectPlatform } from "@/lib/platform";
import type { Platform } from "@/lib/records";
import { cn } from "@/lib/utils";
import type { OutsideAddresses } from "@/help/outsideAddresses";
import { openOutsideLink } from "@/lib/outsideLink";
import { CHECK_TEXT, ConnectionCheck, type CheckStatus } from "@/wizard/connectionCheck";
import {
  BLUETOOTH_STEPS,
  CONNECTION_INSTRUCTIONS,
  CONNECTION_METHODS,
  CONNECTION_ROWS,
  MACOS_PANES,
  PLATFORM_HEADINGS,
  SUPPORTED_CONTROLLERS,
  UDEV_RULES_LINES,
  WIZARD_STEPS,
  deviceWord,
  filledSegments,
  platformIcon,
  platformName,
  troubleshootingEntries,
  type ConnectionMethod,
} from "@/wizard/wizardContent";
import { INITIAL_WIZARD_STATE, wizardReducer, type WizardAction, type WizardState } from "@/wizard/wizardState";

export interface ControllerSetupWizardProps {
  // "Skip setup": hides the wizard until the next start.
  onSkip: () => void;
  // "Check connection", "Check Now" and "Try Again": one immediate poll,
  // answering whether a controller is connected.
  onCheckConnection: () => Promise<boolean>;
  addresses: OutsideAddresses;
  readPlatform?: () => Platform;
  openLink?: (url: string) => void;
}

function defaultOpenLink(url: string): void {
  void openOutsideLink(url);
}

// The Controller Setup wizard, rendered only while shown: its state starts
// afresh each time.
export function ControllerSetupWizard({
  onSkip,
  onCheckConnection,
  addresses,
  readPlatform = detectPlatform,
  openLink = defaultOpenLink,
}: ControllerSetupWizardProps) {
  const [state, dispatch] = useReducer(wizardReducer, INITIAL_WIZARD_STATE);
  const [checkStatus, setCheckStatus] = useState<CheckStatus>("idle");
  const connectionCheck = useMemo(() => new ConnectionCheck(onCheckConnection, setCheckStatus), [onCheckConnection]);
  const check = () => void connectionCheck.run();
  useEffect(() => {
    dispatch({ type: "detected", platform: readPlatform() });
  }, [readPlatform]);

  // A modal dialog: Tab stays inside, Escape skips the setup like "Skip
  // setup" does. The overlay covers the window, so no click lands outside.
  // The bottom padding keeps the footer clear of the floating Help button.
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onSkip()}>
      <Dialog.Overlay
        className="fixed inset-0 z-40 flex items-center justify-center bg-background/95 px-4 pt-4 pb-20 backdrop-blur-sm"
        data-testid="setup-wizard"
      >
        {state.detecting ? (
          <RefreshCw className="size-8 animate-spin text-primary" aria-label="Detecting your system" />
        ) : (
          <Dialog.Content
            aria-describedby={undefined}
            onPointerDownOutside={(event) => event.preventDefault()}
            className="glass flex max-h-full w-full max-w-[42rem] flex-col overflow-hidden rounded-2xl"
          >
            <WizardHeader state={state} dispatch={dispatch} />
            <div className="min-h-0 flex-1 overflow-y-auto px-6 pb-4" data-step={state.step}>
              <WizardPage state={state} dispatch={dispatch} addresses={addresses} openLink={openLink} check={check} />
            </div>
            <div className="flex items-center justify-between border-t border-border px-6 py-3">
              <button type="button" className="text-sm text-muted-foreground hover:text-foreground" onClick={onSkip}>
                Skip setup
              </button>
              <span role="status" className="text-sm text-muted-foreground" data-testid="connection-check">
                {CHECK_TEXT[checkStatus]}
              </span>
              <button
                type="button"
                className="inline-flex items-center gap-2 rounded-md px-3 py-1.5 text-sm hover:bg-muted"
                onClick={check}
                disabled={checkStatus === "checking"}
              >
                <RefreshCw className={cn("size-4", checkStatus === "checking" && "animate-spin")} aria-hidden />
                Check connection
              </button>
            </div>
          </Dialog.Content>
        )}
      </Dialog.Overlay>
    </Dialog.Root>
  );
}

function WizardHeader({ state, dispatch }: { state: WizardState; dispatch: (action: WizardAction) => void }) {
  const filled = filledSegments(state.step);
  return (
    <div className="relative px-6 pt-6 pb-4">
      {state.step !== "welcome" && (
        <button
          type="button"
          aria-label="Back"
          className="absolute top-4 left-4 rounded-md p-1.5 hover:bg-muted"
          onClick={() => dispatch({ type: "back" })}
        >
          <ArrowLeft className="size-5" />
        </button>
      )}
      <div className="flex flex-col items-center gap-2 text-center">
        <div className="flex size-12 items-center justify-center rounded-xl bg-primary/20 text-primary">
          <Gamepad2 className="size-7" />
        </div>
        <Dialog.Title id="setup-wizard-title" className="text-xl font-bold">
          Controller Setup
        </Dialog.Title>
        <p className="text-sm text-muted-foreground">Let's get your controller connected</p>
      </div>
      <div
        className="mt-4 flex gap-2"
        role="progressbar"
        aria-valuemin={1}
        aria-valuemax={WIZARD_STEPS.length}
        aria-valuenow={filled}
        aria-label={`Step ${filled} of ${WIZARD_STEPS.length}`}
      >
        {WIZARD_STEPS.map((step, index) => (
          <div
            key={step}
            data-filled={index < filled}
            className={cn("h-1.5 flex-1 rounded-full", index < filled ? "bg-primary" : "bg-muted")}
          />
        ))}
      </div>
    </div>
  );
}

interface PageProps {
  state: WizardState;
  dispatch: (action: WizardAction) => void;
  addresses: OutsideAddresses;
  openLink: (url: string) => void;
  check: () => void;
}

function WizardPage(props: PageProps) {
  switch (props.state.step) {
    case "welcome":
      return <WelcomePage {...props} />;
    case "platform-setup":
      return <PlatformPage {...props} />;
    case "connection":
      return <ConnectionPage {...props} />;
    case "troubleshoot":
      return <TroubleshootPage {...props} />;
  }
}

const PLATFORM_ICONS = { apple: Apple, monitor: Monitor, terminal: Terminal };

function WelcomePage({ state, dispatch }: PageProps) {
  const Icon = PLATFORM_ICONS[platformIcon(state.platform)];
  return (
    <div className="flex flex-col items-center gap-4 text-center">
      <span
        className="inline-flex items-center gap-2 rounded-full bg-muted px-3 py-1 text-sm"
        data-testid="platform-chip"
      >
        <Icon className="size-4" />
        {platformName(state.platform)} detected
      </span>
      <div>
        <h3 className="text-lg font-semibold">Welcome to Kestrelon</h3>
        <p className="text-sm text-muted-foreground">No controller detected. Let's get you set up.</p>
      </div>
      <button
        type="button"
        className="flex w-full items-center gap-3 rounded-xl border border-border p-4 text-left hover:border-primary hover:bg-primary/10"
        onClick={() => dispatch({ type: "go", step: "platform-setup" })}
      >
        <Gamepad2 className="size-6 text-primary" />
        <span className="flex-1">
          <span className="block font-medium">I have a controller</span>
          <span className="block text-sm text-muted-foreground">
            Help me connect it to my {deviceWord(state.platform)}
          </span>
        </span>
        <ChevronRight className="size-5" />
      </button>
      <div className="w-full rounded-xl bg-muted/60 p-4 text-left">
        <h4 className="mb-1 text-sm font-semibold">Supported Controllers</h4>
        <p className="text-sm text-muted-foreground">{SUPPORTED_CONTROLLERS}</p>
      </div>
    </div>
  );
}

type Tone = "plain" | "green" | "yellow" | "blue";

const TONES: Record<Tone, string> = {
  plain: "border-border bg-muted/40",
  green: "border-green-500/40 bg-green-500/10",
  yellow: "border-yellow-500/40 bg-yellow-500/10",
  blue: "border-blue-500/40 bg-blue-500/10",
};

function Card({
  title,
  tone = "plain",
  chip,
  children,
}: {
  title: string;
  tone?: Tone;
  chip?: string;
  children: ReactNode;
}) {
  return (
    <div className={cn("rounded-xl border p-4", TONES[tone])} data-tone={tone}>
      <h4 className="mb-1 flex items-center gap-2 font-semibold">
        {title}
        {chip && <span className="rounded-full bg-background/60 px-2 py-0.5 text-xs font-normal">{chip}</span>}
      </h4>
      <div className="space-y-2 text-sm text-muted-foreground">{children}</div>
    </div>
  );
}

function LinkButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      className="inline-flex items-center gap-1 text-sm text-primary hover:underline"
      onClick={onClick}
    >
      {label}
      <ExternalLink className="size-3.5" />
    </button>
  );
}

function PrimaryButton({ children, onClick }: { children: ReactNode; onClick: () => void }) {
  return (
    <button
      type="button"
      className="inline-flex items-center justify-center gap-2 rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:bg-primary/90"
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function PlatformPage(props: PageProps) {
  const { state, dispatch } = props;
  return (
    <div className="flex flex-col gap-4">
      <h3 className="text-lg font-semibold">{PLATFORM_HEADINGS[state.platform]}</h3>
      {state.platform === "windows" && <WindowsCards {...props} />}
      {state.platform === "macos" && <MacCards {...props} />}
      {state.platform === "linux" && <LinuxCards {...props} />}
      {state.platform === "unknown" && (
        <p className="text-sm text-muted-foreground">
          We couldn't detect your operating system. Most modern controllers should work via USB or Bluetooth.
        </p>
      )}
      <PrimaryButton onClick={() => dispatch({ type: "go", step: "connection" })}>Continue</PrimaryButton>
    </div>
  );
}

function WindowsCards({ addresses, openLink }: PageProps) {
  return (
    <>
      <Card title="Xbox Controllers - Plug & Play" tone="green">
        <p>Xbox controllers work natively on Windows. Just connect via USB or the Xbox Wireless Adapter.</p>
      </Card>
      <Card title="PlayStation Controllers">
        <p>DualSense and DualShock 4 work via USB or Bluetooth. Windows 10/11 has native support.</p>
        <p>
          <strong>Bluetooth pairing:</strong> Hold Share + PS button until the light bar flashes, then pair in Windows
          Bluetooth settings.
        </p>
      </Card>
      <Card title="8BitDo Controllers">
        <p>Use X-Input mode for best compatibility. Hold X + Start while turning on.</p>
        <LinkButton label="8BitDo Setup Guide" onClick={() => openLink(addresses.eightBitDoGuideUrl)} />
      </Card>
    </>
  );
}

function PermissionSteps({ pane, restart }: { pane: string; restart?: boolean }) {
  return (
    <>
      <p>Steps to enable:</p>
      <ol className="list-decimal space-y-0.5 pl-5">
        <li>Open System Settings, then Privacy &amp; Security</li>
        <li>Click {pane} in the sidebar</li>
        <li>Click the + button and add Kestrelon</li>
        <li>Toggle the switch to enable access</li>
        {restart && <li>Restart Kestrelon for the change to take effect</li>}
      </ol>
    </>
  );
}

function ConfirmButton({ onClick, done }: { onClick: () => void; done: boolean }) {
  return (
    <button
      type="button"
      className="inline-flex items-center gap-1 rounded-md border border-border px-3 py-1.5 text-sm hover:bg-muted"
      onClick={onClick}
    >
      {done && <CheckCircle2 className="size-4 text-green-400" />}
      I've done this
    </button>
  );
}

function MacCards({ state, dispatch, openLink }: PageProps) {
  return (
    <>
      <Card title="Accessibility Permission" chip="Required" tone={state.accessibilityConfirmed ? "green" : "yellow"}>
        <p>Needed to send keyboard and mouse inputs to other apps.</p>
        <PermissionSteps pane="Accessibility" />
        <div className="flex flex-wrap gap-2 pt-1">
          <PrimaryButton onClick={() => openLink(MACOS_PANES.accessibility)}>Open System Settings</PrimaryButton>
          <ConfirmButton
            done={state.accessibilityConfirmed}
            onClick={() => dispatch({ type: "confirm", permission: "accessibility" })}
          />
        </div>
      </Card>
      <Card
        title="Screen Recording Permission"
        chip="Recommended"
        tone={state.screenRecordingConfirmed ? "green" : "blue"}
      >
        <p>
          Enables window context tracking - see which app and file you're working in. This powers the AI dictation
          context feature.
        </p>
        <PermissionSteps pane="Screen Recording" restart />
        <div className="rounded-md bg-background/50 p-2">
          <strong>Why?</strong> Without this permission, Kestrelon can detect which app is active but cannot read window
          titles. Window titles are needed to detect the current file in VSCode/Cursor.
        </div>
        <div className="flex flex-wrap gap-2 pt-1">
          <PrimaryButton onClick={() => openLink(MACOS_PANES.screenRecording)}>
            Open Screen Recording Settings
          </PrimaryButton>
          <ConfirmButton
            done={state.screenRecordingConfirmed}
            onClick={() => dispatch({ type: "confirm", permission: "screenRecording" })}
          />
        </div>
      </Card>
      <Card title="Bluetooth Controllers">
        <p>macOS has native support for PlayStation and Xbox controllers. No additional drivers needed.</p>
        <LinkButton label="Open Bluetooth Settings" onClick={() => openLink(MACOS_PANES.bluetooth)} />
      </Card>
    </>
  );
}

function LinuxCards({ addresses, openLink }: PageProps) {
  return (
    <>
      <Card title="udev Rules May Be Required" tone="yellow">
        <p>Linux requires udev rules to give non-root users access to gamepad devices.</p>
        <pre
          className="overflow-x-auto rounded-md bg-background/70 p-3 font-mono text-xs text-foreground select-text"
          data-testid="udev-rules"
        >
          {UDEV_RULES_LINES.join("\n")}
        </pre>
        <LinkButton label="Arch Wiki: Gamepad Setup" onClick={() => openLink(addresses.archWikiGamepadUrl)} />
      </Card>
      <Card title="Steam as Alternative">
        <p>
          If you have Steam installed, it provides excellent controller support. Enable "Steam Input" for your
          controller.
        </p>
      </Card>
      <Card title="Additional Drivers">
        <p>Some distributions may need additional packages:</p>
        <code className="block rounded-md bg-background/70 p-2 font-mono text-xs text-foreground select-text">
          sudo apt install joystick jstest-gtk
        </code>
      </Card>
    </>
  );
}

const METHOD_ICONS: Record<ConnectionMethod, typeof Bluetooth> = { bluetooth: Bluetooth, usb: Usb, wireless: Wifi };

function ConnectionPage({ state, dispatch, check }: PageProps) {
  const instructions = CONNECTION_INSTRUCTIONS[state.method];
  return (
    <div className="flex flex-col gap-4">
      <div>
        <h3 className="text-lg font-semibold">Connect Your Controller</h3>
        <p className="text-sm text-muted-foreground">Select your connection method:</p>
      </div>
      <div className="flex flex-col gap-2" role="radiogroup" aria-label="Connection method">
        {CONNECTION_METHODS.map((method) => {
          const Icon = METHOD_ICONS[method];
          const selected = method === state.method;
          return (
            <button
              key={method}
              type="button"
              role="radio"
              aria-checked={selected}
              data-method={method}
              className={cn(
                "flex items-center gap-3 rounded-xl border p-3 text-left",
                selected ? "border-primary bg-primary/15" : "border-border hover:bg-muted",
              )}
              onClick={() => dispatch({ type: "choose-method", method })}
            >
              <Icon className="size-5 text-primary" />
              <span>
                <span className="block font-medium">{CONNECTION_ROWS[method].label}</span>
                <span className="block text-sm text-muted-foreground">{CONNECTION_ROWS[method].description}</span>
              </span>
            </button>
          );
        })}
      </div>
      <Card title={instructions.title}>
        {instructions.text ? (
          <p>{instructions.text}</p>
        ) : (
          <ol className="list-decimal space-y-0.5 pl-5">
            {BLUETOOTH_STEPS.map((step) => (
              <li key={step.text}>
                {step.lead && <strong>{step.lead}</strong>}
                {step.text}
              </li>
            ))}
          </ol>
        )}
      </Card>
      <div className="flex items-center justify-between">
        <button
          type="button"
          className="rounded-md border border-border px-4 py-2 text-sm hover:bg-muted"
          onClick={check}
        >
          Check Now
        </button>
        <PrimaryButton onClick={() => dispatch({ type: "go", step: "troubleshoot" })}>Still not working</PrimaryButton>
      </div>
    </div>
  );
}

function TroubleshootPage({ state, addresses, openLink, check }: PageProps) {
  return (
    <div className="flex flex-col gap-4">
      <h3 className="text-lg font-semibold">Troubleshooting</h3>
      <ol className="flex flex-col gap-3" data-testid="troubleshooting">
        {troubleshootingEntries(state.platform, state.method).map((entry, index) => (
          <li key={entry.title} className="rounded-xl border border-border bg-muted/40 p-3">
            <span className="block font-medium">
              {index + 1}. {entry.title}
            </span>
            <span className="block text-sm text-muted-foreground">{entry.text}</span>
          </li>
        ))}
      </ol>
      <div className="flex items-center justify-between rounded-xl bg-muted/60 p-4">
        <span className="font-medium">Still stuck?</span>
        <button
          type="button"
          className="inline-flex items-center gap-2 rounded-md border border-border px-3 py-1.5 text-sm hover:bg-muted"
          onClick={() => openLink(addresses.issueTrackerUrl)}
        >
          <ExternalLink className="size-4" />
          Report Issue
        </button>
      </div>
      <div className="flex justify-center">
        <PrimaryButton onClick={check}>Try Again</PrimaryButton>
      </div>
    </div>
  );
}
