// Saving what a page received or built as a file in the user's downloads.

/**
 * Told on the window for every file a page hands over, so the console can
 * say where it went (the desktop reports the final path itself).
 */
export const DOWNLOAD_STARTED_EVENT = "quorin:download-started";

export function saveBlob(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  a.rel = "noopener";
  document.body.appendChild(a);
  a.click();
  a.remove();
  window.dispatchEvent(new CustomEvent(DOWNLOAD_STARTED_EVENT, { detail: { fileName } }));
  // Give the browser time to start the download before the URL goes away.
  setTimeout(() => URL.revokeObjectURL(url), 30_000);
}

export function saveText(text: string, fileName: string, type = "text/csv;charset=utf-8"): void {
  saveBlob(new Blob([text], { type }), fileName);
}
