// Where older messages were folded into a compaction checkpoint.
export function CompactionDivider() {
  return (
    <div
      role="separator"
      aria-label="已压缩历史"
      title="更早的对话已折叠到压缩 checkpoint。打开会话 checkpoints 可恢复或分支到压缩前的视图。"
      className="my-3 flex items-center gap-2 text-xs text-default-400"
    >
      <span className="h-px flex-1 bg-default-200" />
      已压缩历史
      <span className="h-px flex-1 bg-default-200" />
    </div>
  );
}
