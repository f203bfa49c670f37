import { QueryClientProvider } from "@tanstack/react-query";
import { useMemo } from "react";
import { Toaster } from "sonner";
import { createQueryClient } from "../api/query";
import { consoleOptions } from "./consoleOptions";
import { ConsoleLayout } from "./layout/ConsoleLayout";
import { useTheme } from "./theme/ThemeProvider";

function Toasts() {
  const { resolved } = useTheme();
  return <Toaster position="top-right" duration={3000} theme={resolved} richColors />;
}

/**
 * Everything only a signed-in user sees: the layout with its header services,
 * the query cache and the toast host. Loaded lazily, so the sign-in screen
 * carries none of it. The identity boundary remounts this on a change of user
 * or organisation, which gives each console a fresh cache.
 */
export default function SignedInShell() {
  const options = useMemo(consoleOptions, []);
  const client = useMemo(createQueryClient, []);
  return (
    <QueryClientProvider client={client}>
      <ConsoleLayout {...options} />
      <Toasts />
    </QueryClientProvider>
  );
}
