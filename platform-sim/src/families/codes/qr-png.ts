// QR codes as small 1-bit PNG images. The encoder's own PNG output takes
// ~12 ms a code; drawing the module matrix straight into a 1-bit PNG takes
// ~1 ms, which is what lets an archive of a few thousand codes build promptly.

import { crc32, deflateSync } from "node:zlib";
import QRCode from "qrcode";

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunk(type: string, data: Buffer): Buffer {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)) >>> 0, 8 + data.length);
  return out;
}

/** A QR code (error correction M) of `text` as a PNG: `scale` pixels a module, a quiet zone of `margin` modules. */
export function qrPng(text: string, { scale = 6, margin = 1 } = {}): Buffer {
  const qr = QRCode.create(text, { errorCorrectionLevel: "M" });
  const size = qr.modules.size;
  const modules = qr.modules.data;
  const px = (size + 2 * margin) * scale;
  const rowBytes = Math.ceil(px / 8);
  const raw = Buffer.alloc((rowBytes + 1) * px, 0xff);
  for (let y = 0; y < px; y++) {
    const rowStart = y * (rowBytes + 1);
    raw[rowStart] = 0; // filter: none
    const my = Math.floor(y / scale) - margin;
    if (my < 0 || my >= size) continue;
    for (let x = 0; x < px; x++) {
      const mx = Math.floor(x / scale) - margin;
      if (mx < 0 || mx >= size || !modules[my * size + mx]) continue;
      // Dark module: clear the bit (grey level 0 = black).
      raw[rowStart + 1 + (x >> 3)]! &= ~(0x80 >> (x & 7));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(px, 0);
  header.writeUInt32BE(px, 4);
  header[8] = 1; // bit depth
  header[9] = 0; // greyscale
  return Buffer.concat([
    PNG_SIGNATURE,
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
