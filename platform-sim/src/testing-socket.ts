// The simulator's own WebSocket client for the console's unit tests: the
// test DOM's globals do not fit Node's built-in WebSocket.
export { WebSocket as NodeWebSocket } from "ws";
