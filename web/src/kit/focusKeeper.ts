// Keeps keyboard focus on a UI-kit button while it shows its spinner.
//
// A loading kit button is a disabled <button>, and the browser drops the
// focus of an element that becomes disabled: the user's place moves to the
// top of the document. The keeper catches that moment, makes the button
// merely aria-disabled (focusable, every press swallowed) and gives the focus
// back. When the spinner goes the button gets back the disabled state the kit
// asks for (`data-disabled`), so the framework's idea of the DOM stays true.

const PARKED = "data-focus-kept";
const SWALLOWED = [
  "click",
  "keydown",
  "keyup",
  "keypress",
  "pointerdown",
  "pointerup",
  "mousedown",
  "mouseup",
] as const;

function swallow(event: Event) {
  const key = (event as KeyboardEvent).key;
  // Tab and the like still move on; only presses are swallowed.
  if (event.type.startsWith("key") && key !== "Enter" && key !== " ") return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

const FIELDS = "input:not([type=hidden]):not([disabled]), textarea:not([disabled]), select:not([disabled])";

/** The first field of the form, dialog or card that holds `button`. */
function firstField(button: HTMLButtonElement): HTMLElement | null {
  const scope = button.closest("form, [role=dialog], section");
  return scope?.querySelector<HTMLElement>(FIELDS) ?? null;
}

function park(button: HTMLButtonElement) {
  if (button.hasAttribute(PARKED)) return;
  button.setAttribute(PARKED, "");
  button.removeAttribute("disabled");
  button.setAttribute("aria-disabled", "true");
  button.setAttribute("aria-busy", "true");
  for (const type of SWALLOWED) button.addEventListener(type, swallow, true);
  button.focus({ preventScroll: true });

  const watch = new MutationObserver(() => {
    if (button.getAttribute("data-loading") === "true" && button.isConnected) {
      // Re-rendered while still loading: the framework may have set disabled again.
      if (button.hasAttribute("disabled")) button.removeAttribute("disabled");
      return;
    }
    watch.disconnect();
    for (const type of SWALLOWED) button.removeEventListener(type, swallow, true);
    button.removeAttribute(PARKED);
    button.removeAttribute("aria-disabled");
    button.removeAttribute("aria-busy");
    if (button.getAttribute("data-disabled") !== "true") return;
    // Disabled again once done (a form emptied for the next job): the focus goes to that form's
    // first field instead of the top of the document.
    const hadFocus = button.ownerDocument.activeElement === button;
    button.setAttribute("disabled", "");
    if (hadFocus) firstField(button)?.focus({ preventScroll: true });
  });
  watch.observe(button, { attributes: true, attributeFilter: ["data-loading", "disabled"] });
}

/** Installs the keeper on a document once; returns a function that removes it. */
export function installFocusKeeper(doc: Document = document): () => void {
  const onFocusOut = (event: FocusEvent) => {
    const target = event.target;
    if (!(target instanceof HTMLButtonElement) || event.relatedTarget) return;
    // The attributes of one render land together: look once they are all in.
    queueMicrotask(() => {
      const focusLost = doc.activeElement === null || doc.activeElement === doc.body;
      if (focusLost && target.isConnected && target.disabled && target.getAttribute("data-loading") === "true") {
        park(target);
      }
    });
  };
  doc.addEventListener("focusout", onFocusOut, true);
  return () => doc.removeEventListener("focusout", onFocusOut, true);
}
