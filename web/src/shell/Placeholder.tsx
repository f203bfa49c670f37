/** Shown for a route whose page is not built yet. */
export default function Placeholder() {
  return (
    <div className="flex flex-col items-center justify-center gap-2 py-24 text-default-500">
      <div className="text-lg font-semibold text-foreground">建设中</div>
    </div>
  );
}
