// Shared support of the browser specs: import everything from "./support".
//   env.ts       the API base, the simulator's address, the demo sign-in
//   sign-in.ts   the one sign-in helper (and filling the form alone)
//   sim.ts       the simulator's test router
//   api.ts       direct platform calls as the demo administrator
//   fixtures.ts  the suite's `test` and `expect`
//   page.ts      page helpers several specs share
export * from "./api.ts";
export * from "./env.ts";
export * from "./fixtures.ts";
export * from "./page.ts";
export * from "./sign-in.ts";
export * from "./sim.ts";
