import { QueryClientProvider } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { Toaster } from "sonner";
import { settleConsoleCache, takeConsoleCache, visitStarter } from "./consoleCache";
import { consoleOptions } from "./consoleOptions";
import { ConsoleLayout } from "./layout/ConsoleLayout";
import { VisitContext } from "./routes";
import { useTheme } from "./theme/ThemeProvider";

function Toasts() {
  const { resolved } = useTheme();
  return <Toaster position="top-right" duration={3000} theme={resolved} richColors />;
}

/**
 * Everything only a signed-in user sees: the layout with its header services,
 * the query cache and the toast host. Loaded lazily, so the sign-in screen
 * carries none of it. The identity boundary remounts this on a change of user
 * or organisation, which gives each console a fresh cache (a signed-in start
 * made it at boot, see consoleCache).
 */
export default function SignedInShell() {
  const options = useMemo(consoleOptions, []);
  const [client] = useState(takeConsoleCache);
  const startVisit = useMemo(() => visitStarter(client), [client]);
  useEffect(settleConsoleCache, []);
  return (
    <QueryClientProvider client={client}>
      <VisitContext.Provider value={startVisit}>
        <ConsoleLayout {...options} />
      </VisitContext.Provider>
      <Toasts />
    </QueryClientProvider>
  );
}
