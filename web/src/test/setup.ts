import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { setCredentialSource } from "../api/core";
import { sessionCredentials } from "../session/client";

// As at boot: requests carry the session client's credentials.
setCredentialSource(sessionCredentials);

afterEach(() => {
  cleanup();
  try {
    window.sessionStorage.clear();
    window.localStorage.clear();
  } catch {
    // a test replaced storage
  }
});
