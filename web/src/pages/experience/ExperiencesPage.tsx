import {
  Button,
  Chip,
  Input,
  Modal,
  ModalBody,
  ModalContent,
  ModalFooter,
  ModalHeader,
  Select,
  SelectItem,
  Skeleton,
  Tooltip,
} from "@heroui/react";
import { useQuery } from "@tanstack/react-query";
import {
  Archive,
  AudioLines,
  BadgePercent,
  Code2,
  Copy,
  FileText,
  FormInput,
  Gift,
  Heart,
  Image as ImageIcon,
  Link2,
  Megaphone,
  Network,
  Plus,
  Rocket,
  Save,
  ShieldCheck,
  ShoppingCart,
  Sparkles,
  SquareCode,
  Type,
  UserRound,
  Video,
  type LucideIcon,
} from "lucide-react";
import { useMemo, useState } from "react";
import { renderPage } from "@contract/experience/render.ts";
import type { ExperienceNode, ExperienceTree } from "@contract/experiences.ts";
import { DEFAULT_SCAN_DOMAIN } from "../../api/domains";
import { experienceQueries } from "../../api/experiences";
import { AlertPair, PageFrame, StateView, errorText, useConfirm } from "../../kit";
import {
  GROUPS,
  LIBRARY,
  embedCodes,
  moveNode,
  newNode,
  nodeSummary,
  previewContext,
  selectable,
  statusChip,
  typeLabel,
} from "./experience-logic";
import { PropertyEditor } from "./PropertyEditor";
import { useExperienceBuilder } from "./useExperiences";

const DESCRIPTION = "无代码 · 点选模块加入画布 → 扫码落地体验 · 表单即身份采集(发布投影到边缘 KV,扫码即渲染)";
const EDGE = `https://${DEFAULT_SCAN_DOMAIN}`;

const ICONS: Record<string, LucideIcon> = {
  Text: Type,
  Image: ImageIcon,
  Video,
  Audio: AudioLines,
  Document: FileText,
  Form: FormInput,
  Warranty: ShieldCheck,
  Discount: BadgePercent,
  Shopping: ShoppingCart,
  Link: Link2,
  AdSlot: Megaphone,
  AccountHub: UserRound,
  Wishlist: Heart,
  ReferralPage: Gift,
  Hub: Network,
  iFrame: SquareCode,
  CustomHtml: Code2,
};
const iconOf = (type: string) => ICONS[type] ?? Sparkles;

function CopyBlock({ title, code }: { title: string; code: string }) {
  const [copied, setCopied] = useState(false);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-center justify-between text-xs font-medium text-default-600">
        <span>{title}</span>
        <Button
          size="sm"
          variant="light"
          startContent={<Copy size={12} />}
          aria-label={`复制${title}`}
          onPress={() =>
            void navigator.clipboard.writeText(code).then(
              () => setCopied(true),
              () => setCopied(false),
            )
          }
        >
          {copied ? "已复制" : "复制"}
        </Button>
      </div>
      <pre
        aria-label={title}
        className="overflow-x-auto whitespace-pre-wrap break-all rounded-lg bg-default-100 p-3 font-mono text-xs"
      >
        {code}
      </pre>
    </div>
  );
}

function TemplateDialog({
  isOpen,
  onClose,
  onPick,
  busyId,
}: {
  isOpen: boolean;
  onClose: () => void;
  onPick: (t: { id: string; name: string }) => void;
  busyId: string | null;
}) {
  const templates = useQuery({ ...experienceQueries.templates(), enabled: isOpen });
  return (
    <Modal isOpen={isOpen} onClose={onClose} size="2xl" scrollBehavior="inside">
      <ModalContent>
        <ModalHeader className="flex flex-col gap-1">
          <span>从模板起步</span>
          <span className="text-xs font-normal text-default-500">
            选一个模板快速生成体验,生成后仍可在搭建器自由增删模块。
          </span>
        </ModalHeader>
        <ModalBody>
          {templates.isError ? <AlertPair error={`加载模板失败:${errorText(templates.error)}`} /> : null}
          {templates.isPending ? (
            <div className="flex flex-col gap-2" aria-label="加载模板中">
              {[0, 1, 2].map((i) => (
                <Skeleton key={i} className="h-14 rounded-lg" />
              ))}
            </div>
          ) : templates.data && templates.data.length === 0 ? (
            <StateView
              state="empty"
              emptyTitle="暂无可用模板"
              emptyHint="后台还没有内置体验模板;可先「新建体验」从空白开始。"
            />
          ) : (
            <div className="grid gap-2 sm:grid-cols-2">
              {(templates.data ?? []).map((t) => (
                <Button
                  key={t.id}
                  variant="bordered"
                  className="h-auto flex-col items-start gap-1 p-3 text-left"
                  isDisabled={busyId !== null}
                  onPress={() => onPick({ id: t.id, name: t.name })}
                >
                  <span className="font-medium">{busyId === t.id ? "创建中…" : t.name}</span>
                  <span className="flex flex-wrap gap-1">
                    {t.category ? (
                      <Chip size="sm" variant="flat" color="primary">
                        {t.category}
                      </Chip>
                    ) : null}
                    <Chip size="sm" variant="flat">
                      {t.locale}
                    </Chip>
                    <span className="text-xs text-default-500">{`${t.tree.nodes.length} 个模块`}</span>
                  </span>
                </Button>
              ))}
            </div>
          )}
        </ModalBody>
        <ModalFooter>
          <Button variant="light" onPress={onClose}>
            关闭
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

function Preview({ name, nodes, tree }: { name: string; nodes: ExperienceNode[]; tree: ExperienceTree }) {
  // The canvas itself, with the tree's translations; A/B variants would replace it for some tokens.
  const html = useMemo(
    () => renderPage({ nodes, ...(tree.i18n ? { i18n: tree.i18n } : {}) }, previewContext(name, nodes)).html,
    [name, nodes, tree],
  );
  return (
    <div className="flex flex-col items-center gap-2">
      <div className="w-[244px] rounded-[28px] border-4 border-default-800 bg-default-800 p-1 shadow-lg">
        {/* No scripts run in the preview: same origin only, so the page is inert. */}
        <iframe
          title="体验预览"
          sandbox="allow-same-origin"
          srcDoc={html}
          className="h-[460px] w-full rounded-[22px] bg-white"
        />
      </div>
      <p className="text-center text-xs text-default-500">预览放行已填入的域名;线上跳转以 enterprise 白名单为准。</p>
    </div>
  );
}

export default function ExperiencesPage() {
  const b = useExperienceBuilder();
  const { confirm, dialog } = useConfirm();
  const [newOpen, setNewOpen] = useState(false);
  const [newName, setNewName] = useState("未命名体验");
  const [templatesOpen, setTemplatesOpen] = useState(false);
  const [pickedTemplate, setPickedTemplate] = useState<string | null>(null);
  const [embedOpen, setEmbedOpen] = useState(false);

  const draft = b.draft;
  const archived = draft?.status === "archived";
  const published = draft?.status === "published";
  const chip = draft ? statusChip(draft.status, draft.version) : statusChip("draft", 0);
  const options = selectable(b.list.data ?? []);
  const selectedNode = draft?.nodes.find((n) => n.id === b.selected);

  const setNodes = (f: (nodes: ExperienceNode[]) => ExperienceNode[]) =>
    b.setDraft((d) => (d ? { ...d, nodes: f(d.nodes) } : d));

  const openNew = () => {
    setNewName("未命名体验");
    setNewOpen(true);
  };
  const submitNew = async () => {
    const name = newName.trim();
    if (!name) return;
    setNewOpen(false);
    await b.create.perform(name);
    setNewName("未命名体验");
  };
  const pickTemplate = async (t: { id: string; name: string }) => {
    setPickedTemplate(t.id);
    const r = await b.fromTemplate.perform(t);
    setPickedTemplate(null);
    if (r) setTemplatesOpen(false);
  };
  const archive = async () => {
    if (!draft) return;
    const ok = await confirm({
      title: "归档(退役)该体验?",
      body: (
        <p className="text-sm">
          归档将<span className="text-danger">下线该体验的边缘 KV 投影</span>
          {", 扫码将不再渲染它(已印 token 落到兜底页)。体验记录保留为 "}
          <code>archived</code>
          {" 态, 但会从可编辑列表移除。此操作不可在此页撤销。"}
        </p>
      ),
      confirmText: "归档退役",
      tone: "danger",
    });
    if (ok) await b.archive.perform(draft.id);
  };

  const actions = (
    <div className="flex items-center gap-2">
      <Chip size="sm" variant="flat" color={chip.color}>
        {chip.label}
      </Chip>
      <Button
        size="sm"
        variant="flat"
        startContent={<Save size={14} />}
        isDisabled={!draft || archived}
        isLoading={b.save.busy}
        onPress={() => draft && void b.save.perform(draft)}
      >
        保存
      </Button>
      <Button
        size="sm"
        color="primary"
        startContent={<Rocket size={14} />}
        isDisabled={!draft || archived}
        isLoading={b.publish.busy}
        onPress={() => draft && void b.publish.perform(draft)}
      >
        发布
      </Button>
      <Tooltip content={published ? "复制代码贴到任意目标网站" : "发布后即可嵌入目标网站"}>
        <span>
          <Button
            size="sm"
            variant="flat"
            startContent={<Code2 size={14} />}
            isDisabled={!published}
            onPress={() => setEmbedOpen(true)}
          >
            嵌入代码
          </Button>
        </span>
      </Tooltip>
      <Tooltip content="归档将下线该体验的 KV 投影,扫码不再渲染它">
        <span>
          <Button
            size="sm"
            variant="bordered"
            color="danger"
            startContent={<Archive size={14} />}
            isDisabled={!draft || archived}
            isLoading={b.archive.busy}
            onPress={() => void archive()}
          >
            归档
          </Button>
        </span>
      </Tooltip>
    </div>
  );

  const starters = (
    <>
      <Button size="sm" variant="flat" startContent={<Plus size={14} />} isLoading={b.create.busy} onPress={openNew}>
        新建体验
      </Button>
      <Button size="sm" variant="flat" startContent={<Sparkles size={14} />} onPress={() => setTemplatesOpen(true)}>
        从模板起步
      </Button>
    </>
  );

  const embed = embedCodes(EDGE, draft?.id ?? "");

  return (
    <PageFrame title="体验搭建器" description={DESCRIPTION} actions={actions}>
      {dialog}
      <AlertPair {...b.alerts.props} />
      <div className="flex flex-wrap items-end gap-2">
        {options.length > 0 ? (
          <Select
            size="sm"
            variant="bordered"
            label="当前体验"
            className="max-w-xs"
            selectedKeys={draft && !archived ? [draft.id] : []}
            onSelectionChange={(keys) => {
              const id = [...(keys as Set<string>)][0];
              if (id) b.select(String(id));
            }}
          >
            {options.map((o) => (
              <SelectItem key={o.id}>{o.label}</SelectItem>
            ))}
          </Select>
        ) : null}
        {draft ? (
          <Input
            size="sm"
            variant="bordered"
            label="体验名称"
            className="max-w-xs"
            value={draft.name}
            onValueChange={(v) => b.setDraft((d) => (d ? { ...d, name: v } : d))}
          />
        ) : null}
        {starters}
      </div>

      {b.list.isError ? (
        <StateView state="error" errorMessage={errorText(b.list.error)} onRetry={() => void b.list.refetch()} />
      ) : b.list.isPending ? (
        <StateView state="loading" loadingLabel="加载体验中…" />
      ) : !draft ? (
        <StateView
          state="empty"
          emptyTitle="还没有体验"
          emptyHint="新建一个空白体验,或从模板快速起步 —— 都可在搭建器里自由增删模块。"
          emptyAction={<div className="flex gap-2">{starters}</div>}
        />
      ) : (
        <div className="grid grid-cols-12 gap-4">
          <section className="col-span-3 flex flex-col gap-3" aria-label="模块库">
            <h2 className="text-sm font-semibold">模块库 · 点击加入画布</h2>
            {GROUPS.map((g) => (
              <div key={g} className="flex flex-col gap-1">
                <div className="text-xs font-medium text-default-500">{g}</div>
                {LIBRARY.filter((e) => e.group === g).map((e) => {
                  const Icon = iconOf(e.type);
                  return (
                    <button
                      key={e.type}
                      type="button"
                      aria-label={`添加${e.label}`}
                      disabled={archived}
                      className="flex items-center gap-2 rounded-lg border border-divider px-2 py-1.5 text-left hover:bg-default-100 disabled:opacity-50"
                      onClick={() => {
                        const n = newNode(e.type);
                        setNodes((nodes) => [...nodes, n]);
                        b.setSelected(n.id);
                      }}
                    >
                      <Icon size={14} className="text-primary" />
                      <span className="flex-1">
                        <span className="block text-sm">{e.label}</span>
                        <span className="block text-xs text-default-500">{e.description}</span>
                      </span>
                      <Plus size={14} />
                    </button>
                  );
                })}
              </div>
            ))}
          </section>

          <section className="col-span-5 flex flex-col gap-3" aria-label="画布">
            <h2 className="text-sm font-semibold">{`画布 · ${draft.nodes.length} 个模块`}</h2>
            <div className="flex flex-col gap-2 rounded-xl border-2 border-dashed border-divider p-3">
              {draft.nodes.length === 0 ? (
                <div className="py-8 text-center">
                  <div className="text-sm font-medium">画布还空着</div>
                  <div className="text-xs text-default-500">
                    从左侧模块库点选模块加入,用模块行上的「上移/下移」调整顺序。
                  </div>
                </div>
              ) : (
                draft.nodes.map((n, i) => {
                  const Icon = iconOf(n.type);
                  const isSelected = n.id === b.selected;
                  return (
                    <div
                      key={n.id}
                      data-testid="canvas-row"
                      data-selected={isSelected}
                      className={`flex items-center gap-2 rounded-lg border px-2 py-1.5 ${isSelected ? "border-primary ring-2 ring-primary" : "border-divider"}`}
                    >
                      <button
                        type="button"
                        className="flex min-w-0 flex-1 items-center gap-2 text-left"
                        aria-label={`选择模块 ${i + 1} ${typeLabel(n.type)}`}
                        aria-current={isSelected ? "true" : undefined}
                        onClick={() => b.setSelected(n.id)}
                      >
                        <span className="w-5 text-xs text-default-500">{i + 1}</span>
                        <Icon size={14} className="text-primary" />
                        <span className="text-sm font-medium">{typeLabel(n.type)}</span>
                        <span className="truncate text-xs text-default-500">{nodeSummary(n)}</span>
                      </button>
                      <Button
                        size="sm"
                        variant="light"
                        isDisabled={i === 0}
                        onPress={() => setNodes((nodes) => moveNode(nodes, i, -1))}
                      >
                        上移
                      </Button>
                      <Button
                        size="sm"
                        variant="light"
                        isDisabled={i === draft.nodes.length - 1}
                        onPress={() => setNodes((nodes) => moveNode(nodes, i, 1))}
                      >
                        下移
                      </Button>
                      <Button
                        size="sm"
                        variant="light"
                        color="danger"
                        onPress={() => {
                          setNodes((nodes) => nodes.filter((x) => x.id !== n.id));
                          b.setSelected(null);
                        }}
                      >
                        删除
                      </Button>
                    </div>
                  );
                })
              )}
            </div>
            {selectedNode ? (
              <div className="rounded-xl border border-divider p-3">
                <PropertyEditor
                  key={selectedNode.id}
                  node={selectedNode}
                  allow={b.allowlist.data?.map((d) => d.domain)}
                  adUnits={b.adUnits.data}
                  onChange={(patch, remove) =>
                    setNodes((nodes) =>
                      nodes.map((x) => {
                        if (x.id !== selectedNode.id) return x;
                        const props: Record<string, unknown> = { ...(x.props ?? {}), ...patch };
                        for (const k of remove ?? []) delete props[k];
                        for (const [k, v] of Object.entries(patch)) if (v === undefined) delete props[k];
                        return { ...x, props };
                      }),
                    )
                  }
                />
              </div>
            ) : null}
          </section>

          <section className="col-span-4 flex flex-col gap-3" aria-label="实时预览">
            <Tooltip content="预览用真实渲染器(与边缘解析器同一份),所见即所得">
              <h2 className="text-sm font-semibold"> 实时预览 · 消费者侧</h2>
            </Tooltip>
            <Preview name={draft.name} nodes={draft.nodes} tree={draft.tree} />
          </section>
        </div>
      )}

      <Modal isOpen={newOpen} onClose={() => setNewOpen(false)} size="sm">
        <ModalContent>
          <ModalHeader>新建体验</ModalHeader>
          <ModalBody>
            <Input
              autoFocus
              size="sm"
              variant="bordered"
              label="体验名称"
              value={newName}
              onValueChange={setNewName}
              onKeyDown={(e) => {
                if (e.key === "Enter") void submitNew();
              }}
            />
          </ModalBody>
          <ModalFooter>
            <Button variant="light" onPress={() => setNewOpen(false)}>
              取消
            </Button>
            <Button color="primary" isDisabled={!newName.trim()} onPress={() => void submitNew()}>
              创建
            </Button>
          </ModalFooter>
        </ModalContent>
      </Modal>

      <TemplateDialog
        isOpen={templatesOpen}
        onClose={() => setTemplatesOpen(false)}
        onPick={(t) => void pickTemplate(t)}
        busyId={pickedTemplate}
      />

      <Modal isOpen={embedOpen} onClose={() => setEmbedOpen(false)} size="xl">
        <ModalContent>
          <ModalHeader className="flex flex-col gap-1">
            <span>嵌入到目标网站</span>
            <span className="text-xs font-normal text-default-500">
              把下面两行代码贴到你的网站/店铺任意页面,该落地页即以自适应卡片嵌入(sandbox 隔离,不影响宿主样式)。
            </span>
          </ModalHeader>
          <ModalBody>
            <CopyBlock title="嵌入代码" code={embed.snippet} />
            <CopyBlock title="托管直链 · 无站可嵌时直接分享/做二维码" code={embed.hosted} />
            <p className="text-xs text-default-500">
              修改内容后重新「发布」即自动生效,代码无需更换;需要更融合的验真徽标/平台 App 档,请到「集成」页的接入向导。
            </p>
          </ModalBody>
          <ModalFooter>
            <Button variant="light" onPress={() => setEmbedOpen(false)}>
              关闭
            </Button>
          </ModalFooter>
        </ModalContent>
      </Modal>
    </PageFrame>
  );
}
