import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { setCredentialSource } from "../api/core";
import { sessionCredentials } from "../session/client";

// As at boot: requests carry the session client's credentials.
setCredentialSource(sessionCredentials);

// findBy*/waitFor wait for what a page shows next: lazily loaded pages and
// simulator round trips take longer than the library's 1 s on a busy two-core
// machine. A wait that succeeds returns as soon as it does.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  try {
    window.sessionStorage.clear();
    window.localStorage.clear();
  } catch {
    // a test replaced storage
  }
});
