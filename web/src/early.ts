// The page's first script (see earlyEntry in vite.config.ts): a signed-in
// start's first reads leave before the console's libraries have loaded.
import { startEarlyReads } from "./shell/earlyReads";

startEarlyReads();
