// The agent-runtime package the desktop downloads, and the switches tests use
// to make the runtime's start or the gateway's handshake fail on purpose.
//
// The package is a plain ustar archive holding `openclaw/runtime.json` (the
// version and the gateway path) and a README; its manifest gives its SHA-256,
// which the desktop checks before unpacking.
import { createHash } from "node:crypto";
import type { RuntimeManifest } from "../../../../contract/agent.ts";
import type { SimContext } from "../../context.ts";
import type { Store } from "../../state.ts";

export const RUNTIME_VERSION = "0.9.3-sim";
export const GATEWAY_PATH = "/openclaw/gateway";
export const PACKAGE_PATH = `/api/v1/quorin/agent/runtime/package/${RUNTIME_VERSION}`;

export interface RuntimeSwitches {
  /** Answer the manifest with 404 (no version published). */
  manifestMissing: boolean;
  /** Serve a package whose bytes differ from the manifest's digest. */
  corruptPackage: boolean;
  /** Refuse every connect handshake. */
  rejectHandshake: boolean;
  /** Hold back the connect challenge (the client's handshake times out). */
  withholdChallenge: boolean;
}

const switches = new WeakMap<Store, RuntimeSwitches>();
export function runtimeSwitches(ctx: SimContext): RuntimeSwitches {
  let s = switches.get(ctx.store);
  if (!s)
    switches.set(
      ctx.store,
      (s = { manifestMissing: false, corruptPackage: false, rejectHandshake: false, withholdChallenge: false }),
    );
  return s;
}

function tarEntry(name: string, data: Buffer): Buffer {
  const header = Buffer.alloc(512);
  header.write(name, 0, 100, "utf8");
  header.write("0000644\0", 100, "ascii");
  header.write("0000000\0", 108, "ascii");
  header.write("0000000\0", 116, "ascii");
  header.write(`${data.length.toString(8).padStart(11, "0")}\0`, 124, "ascii");
  header.write("00000000000\0", 136, "ascii");
  header.write("        ", 148, "ascii");
  header.write("0", 156, "ascii");
  header.write("ustar\0", 257, "ascii");
  header.write("00", 263, "ascii");
  let sum = 0;
  for (const b of header) sum += b;
  header.write(`${sum.toString(8).padStart(6, "0")}\0 `, 148, "ascii");
  const pad = Buffer.alloc((512 - (data.length % 512)) % 512);
  return Buffer.concat([header, data, pad]);
}

let packageBytes: Buffer | undefined;
/** The package (built once; the same bytes every start). */
export function runtimePackage(): Buffer {
  if (!packageBytes) {
    const runtimeJson = Buffer.from(
      `${JSON.stringify({ name: "openclaw", version: RUNTIME_VERSION, gatewayPath: GATEWAY_PATH, protocol: 3 }, null, 2)}\n`,
    );
    const readme = Buffer.from(
      "Stand-in OpenClaw runtime of the platform simulator.\n" +
        "The gateway itself runs inside the simulator; this package only tells the desktop where it is.\n" +
        // Enough bytes that a download reports progress more than once.
        `${"-".repeat(76)}\n`.repeat(3000),
    );
    packageBytes = Buffer.concat([
      tarEntry("openclaw/runtime.json", runtimeJson),
      tarEntry("openclaw/README", readme),
      Buffer.alloc(1024),
    ]);
  }
  return packageBytes;
}

export function runtimeManifest(): RuntimeManifest {
  const bytes = runtimePackage();
  return {
    version: RUNTIME_VERSION,
    url: PACKAGE_PATH,
    sha256: createHash("sha256").update(bytes).digest("hex"),
    size: bytes.length,
  };
}
