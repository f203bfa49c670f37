// The code pages use the shared page test set-up.
export { API_BASE, renderPage, signedInSim, type PageSim as CodeSim } from "../../test/renderPage";
