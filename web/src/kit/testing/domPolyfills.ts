// jsdom lacks a few browser APIs the UI kit touches (menus, popovers, tables).
// Imported by component tests; each shim is installed only where missing.

const g = globalThis as unknown as Record<string, unknown> & { CSS?: { escape?: (s: string) => string } };

if (!g.CSS) g.CSS = {};
if (!g.CSS.escape) {
  g.CSS.escape = (s: string) => String(s).replace(/[^a-zA-Z0-9_\u00A0-\uFFFF-]/g, (c) => `\\${c}`);
}

if (typeof window !== "undefined" && !window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

if (!g.ResizeObserver) {
  g.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
