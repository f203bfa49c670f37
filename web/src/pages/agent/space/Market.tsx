// The agent market views of the space: skill store, agent store, connectors
// and the job template gallery. Catalogue and grants come from the platform;
// installs reach the local runtime through the native commands.
import {
  agentList,
  categoryList,
  connectorDetail,
  connectorPage,
  cronTemplatePage,
  skillDetail,
  skillPage,
  type AgentListing,
  type ConnectorDetail,
  type ConnectorListing,
  type CronTemplate,
  type SkillDetail,
  type SkillListing,
} from "@contract/market.ts";
import { Check, Clock, Download, Loader2, Plus, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { MarketClient } from "../../../api/agent";
import { JobRow, type JobActions } from "./CronJobs";
import { isSafePathId, isSafeSlug } from "./storage";
import { t } from "./texts";

export interface MarketEnv {
  market: MarketClient;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  toast: { success: (s: string) => void; error: (s: string) => void; info: (s: string) => void };
  /** The platform root images are shown from. */
  root: string;
}

const ALL = "全部";
const errText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const fillInput = (text: string) => window.dispatchEvent(new CustomEvent("openclaw:fill-input", { detail: { text } }));
const imgSrc = (root: string, path?: string) => (path ? `${root.replace(/\/api\/v1$/, "")}${path}` : "");
const enc = encodeURIComponent;

/** Skill install steps, shared by the store and connectors. */
export async function installSkill(env: MarketEnv, slug: string): Promise<"pending" | "done"> {
  if (!isSafeSlug(slug)) throw new Error(`技能标识不合法: ${slug}`);
  const answer = await env.market.post<{ status?: string }>(`/market/openclaw/store/skills/${enc(slug)}/install`);
  if (answer.status === "pending") return "pending";
  await env.invoke("install_openclaw_skill", { slug, jwt: env.market.token(), enterpriseId: env.market.orgId() });
  await env
    .invoke("resync_openclaw_agents", { jwt: env.market.token(), enterpriseId: env.market.orgId() })
    .catch(() => undefined);
  return "done";
}

function useDebounced<T>(value: T, ms: number): T {
  const [v, setV] = useState(value);
  useEffect(() => {
    const id = setTimeout(() => setV(value), ms);
    return () => clearTimeout(id);
  }, [value, ms]);
  return v;
}

function StoreLayout(props: {
  segments: { key: string; label: string }[];
  segment: string;
  onSegment: (k: string) => void;
  search: string;
  onSearch: (s: string) => void;
  placeholder: string;
  hint?: string;
  categories?: string[];
  category?: string;
  onCategory?: (c: string) => void;
  loading: boolean;
  empty: string;
  count: number;
  children: ReactNode;
}) {
  return (
    <div className="flex h-full flex-col">
      <div className="flex items-center gap-2 px-4 py-3">
        <div className="flex rounded-full bg-default-100 p-1">
          {props.segments.map((s) => (
            <button
              key={s.key}
              type="button"
              className={`rounded-full px-3 py-1 text-sm ${props.segment === s.key ? "bg-white font-medium shadow-sm" : "text-default-500"}`}
              onClick={() => props.onSegment(s.key)}
            >
              {s.label}
            </button>
          ))}
        </div>
        <label className="ml-auto flex items-center gap-1 rounded-full border border-default-200 px-3 py-1">
          <Search size={14} className="text-default-400" />
          <input
            className="bg-transparent text-sm outline-none"
            placeholder={props.placeholder}
            aria-label={props.placeholder}
            value={props.search}
            onChange={(e) => props.onSearch(e.target.value)}
          />
        </label>
      </div>
      {props.hint ? <p className="px-4 text-xs text-default-400">{props.hint}</p> : null}
      {props.categories ? (
        <div className="flex gap-2 overflow-x-auto px-4 py-2">
          {props.categories.map((c) => (
            <button
              key={c}
              type="button"
              className={`shrink-0 rounded-full px-3 py-1 text-xs ${props.category === c ? "bg-pink-500 text-white" : "bg-default-100"}`}
              onClick={() => props.onCategory?.(c)}
            >
              {c}
            </button>
          ))}
        </div>
      ) : null}
      <div className="flex-1 overflow-y-auto px-4 py-2">
        {props.loading && props.count === 0 ? (
          <div className="flex h-40 items-center justify-center">
            <Loader2 className="animate-spin" aria-label="加载中" />
          </div>
        ) : props.count === 0 ? (
          <p className="mt-10 text-center text-sm text-default-400">{props.empty}</p>
        ) : (
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3">{props.children}</div>
        )}
      </div>
    </div>
  );
}

function Dialog({
  onClose,
  wide,
  children,
  action,
}: {
  onClose: () => void;
  wide?: boolean;
  children: ReactNode;
  action: ReactNode;
}) {
  return (
    <div
      className="absolute inset-0 z-20 flex items-center justify-center bg-black/40 backdrop-blur-sm"
      onClick={onClose}
    >
      <div
        role="dialog"
        className={`flex max-h-[80%] w-full flex-col rounded-2xl bg-white p-5 shadow-xl ${wide ? "max-w-[580px]" : "max-w-[560px]"}`}
        onClick={(e) => e.stopPropagation()}
      >
        <div className="flex-1 overflow-y-auto">{children}</div>
        <div className="mt-4">{action}</div>
      </div>
    </div>
  );
}

const actionButton = "w-full rounded-xl bg-pink-500 py-2 text-sm font-medium text-white disabled:opacity-50";

type SkillState = "idle" | "installing" | "done";

export function SkillStoreView({ env }: { env: MarketEnv }) {
  const [segment, setSegment] = useState("store");
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState(ALL);
  const [categories, setCategories] = useState([ALL]);
  const [items, setItems] = useState<SkillListing[]>([]);
  const [loading, setLoading] = useState(true);
  const [states, setStates] = useState<Record<string, SkillState>>({});
  const [detail, setDetail] = useState<SkillDetail | null>(null);
  const query = useDebounced(`${search}\u0000${category}`, 200);

  useEffect(() => {
    env.market
      .get("/market/openclaw/store/skills/categories", categoryList)
      .then((c) => setCategories([ALL, ...c]))
      .catch(() => setCategories([ALL]));
  }, [env.market]);
  useEffect(() => {
    const [q, cat] = query.split("\u0000") as [string, string];
    const ctl = new AbortController();
    const params = new URLSearchParams({ pageSize: "48" });
    if (cat !== ALL) params.set("category", cat);
    if (q.trim()) params.set("q", q.trim());
    setLoading(true);
    env.market
      .get(`/market/openclaw/store/skills?${params.toString()}`, skillPage, ctl.signal)
      .then((r) => setItems(r.items))
      .catch(() => !ctl.signal.aborted && setItems([]))
      .finally(() => !ctl.signal.aborted && setLoading(false));
    return () => ctl.abort();
  }, [query, env.market]);

  const setState = (slug: string, s: SkillState) => setStates((m) => ({ ...m, [slug]: s }));
  const granted = (s: SkillListing) => s.granted || states[s.slug] === "done";

  const install = async (s: SkillListing) => {
    if (states[s.slug] === "installing") return;
    setState(s.slug, "installing");
    try {
      if ((await installSkill(env, s.slug)) === "pending") {
        env.toast.info(t("store.skills.pending"));
        setState(s.slug, "idle");
        return;
      }
      setItems((list) => list.map((x) => (x.slug === s.slug ? { ...x, granted: true } : x)));
      setState(s.slug, "done");
      env.toast.success(t("store.skills.installed"));
      window.dispatchEvent(new CustomEvent("openclaw:skill-installed", { detail: { slug: s.slug } }));
    } catch (e) {
      setState(s.slug, "idle");
      env.toast.error(t("store.skills.installFailed", { msg: errText(e) }));
    }
  };
  const uninstall = async (s: SkillListing) => {
    if (!isSafeSlug(s.slug)) return env.toast.error(`技能标识不合法: ${s.slug}`);
    try {
      await env.market.post(`/market/openclaw/store/skills/${enc(s.slug)}/uninstall`);
    } catch (e) {
      return env.toast.error(errText(e));
    }
    await env.invoke("uninstall_openclaw_skill", { slug: s.slug }).catch(() => undefined);
    setItems((list) => list.map((x) => (x.slug === s.slug ? { ...x, granted: false } : x)));
    setState(s.slug, "idle");
    env.toast.success(t("store.skills.uninstalled"));
  };
  const act = (s: SkillListing) => (granted(s) ? uninstall(s) : install(s));
  const open = (s: SkillListing) => {
    if (!isSafePathId(s.slug)) return;
    env.market
      .get(`/market/openclaw/store/skills/${enc(s.slug)}`, skillDetail)
      .then(setDetail)
      .catch(() => undefined);
  };
  const shown = segment === "manage" ? items.filter(granted) : items;

  return (
    <>
      <StoreLayout
        segments={[
          { key: "store", label: t("store.skills.tabStore") },
          { key: "manage", label: t("store.skills.tabManage") },
        ]}
        segment={segment}
        onSegment={setSegment}
        search={search}
        onSearch={setSearch}
        placeholder={t("store.skills.searchPlaceholder")}
        hint={t("store.skills.hint")}
        {...(segment === "store" ? { categories, category, onCategory: setCategory } : {})}
        loading={loading}
        empty={t(segment === "manage" ? "store.skills.emptyManage" : "store.skills.empty")}
        count={shown.length}
      >
        {shown.map((s) => {
          const state = states[s.slug] ?? "idle";
          return (
            <div
              key={s.slug}
              data-testid={`skill-${s.slug}`}
              className="flex cursor-pointer gap-3 rounded-xl border border-default-200 p-3"
              onClick={() => open(s)}
            >
              {s.coverUrl ? (
                <img src={imgSrc(env.root, s.coverUrl)} alt="" className="h-14 w-14 rounded-lg object-cover" />
              ) : (
                <span className="flex h-14 w-14 items-center justify-center text-2xl">🧩</span>
              )}
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-2">
                  <span className="truncate font-medium">{s.title}</span>
                  <button
                    type="button"
                    className="ml-auto"
                    title={granted(s) ? t("store.skills.uninstall") : t("store.skills.install")}
                    aria-label={granted(s) ? t("store.skills.uninstall") : t("store.skills.install")}
                    onClick={(e) => {
                      e.stopPropagation();
                      if (state !== "installing") void act(s);
                    }}
                  >
                    {state === "installing" ? (
                      <Loader2 size={16} className="animate-spin" />
                    ) : granted(s) ? (
                      <Check size={16} className="text-success" />
                    ) : (
                      <Download size={16} />
                    )}
                  </button>
                </div>
                <p className="line-clamp-2 text-xs text-default-500">{s.briefIntro}</p>
                {s.installCount && s.installCount > 0 ? (
                  <p className="text-xs text-default-400">{t("store.skills.installCount", { n: s.installCount })}</p>
                ) : null}
              </div>
            </div>
          );
        })}
      </StoreLayout>
      {detail ? (
        <Dialog
          onClose={() => setDetail(null)}
          action={
            <button
              type="button"
              className={actionButton}
              disabled={states[detail.slug] === "installing"}
              onClick={() => void act(detail)}
            >
              {granted(detail) ? t("store.skills.uninstall") : t("store.skills.install")}
            </button>
          }
        >
          <div className="flex items-center gap-3">
            <span className="text-3xl">🧩</span>
            <div>
              <h3 className="font-semibold">{detail.title}</h3>
              <p className="text-xs text-default-400">{detail.developer}</p>
            </div>
          </div>
          <p className="my-3 text-sm">{detail.briefIntro}</p>
          {detail.applicableScenarios?.length ? (
            <>
              <p className="mb-1 text-xs text-default-500">{t("store.skills.tryPrompts")}</p>
              {detail.applicableScenarios.map((p) => (
                <button
                  key={p}
                  type="button"
                  className="mb-1 block w-full rounded-lg bg-default-100 px-3 py-2 text-left text-sm"
                  onClick={() => {
                    fillInput(p);
                    setDetail(null);
                  }}
                >
                  {p}
                </button>
              ))}
            </>
          ) : null}
        </Dialog>
      ) : null}
    </>
  );
}

export function AgentStoreView({ env }: { env: MarketEnv }) {
  const [all, setAll] = useState<AgentListing[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState(ALL);
  const [busy, setBusy] = useState<Record<string, boolean>>({});
  const [added, setAdded] = useState<Record<string, boolean>>({});
  const [detail, setDetail] = useState<AgentListing | null>(null);
  useEffect(() => {
    env.market
      .get("/market/openclaw/agents", agentList)
      .then(setAll)
      .catch(() => setAll([]))
      .finally(() => setLoading(false));
  }, [env.market]);
  const categories = useMemo(
    () => [ALL, ...new Set(all.map((a) => a.category).filter((c): c is string => !!c))],
    [all],
  );
  const q = search.trim();
  const shown = all.filter(
    (a) =>
      (category === ALL || a.category === category) && (!q || a.title.includes(q) || (a.shortDesc ?? "").includes(q)),
  );
  const isAdded = (a: AgentListing) => !!a.installed || !!added[a.id];
  const add = async (a: AgentListing, andChat: boolean) => {
    if (isAdded(a) || busy[a.id]) return;
    setBusy((b) => ({ ...b, [a.id]: true }));
    try {
      const r = await env.market.post<{ agentId?: string }>("/market/openclaw/agents/install", { listingId: a.id });
      await env
        .invoke("resync_openclaw_agents", { jwt: env.market.token(), enterpriseId: env.market.orgId() })
        .catch(() => undefined);
      setAdded((m) => ({ ...m, [a.id]: true }));
      env.toast.success(t("store.employees.added"));
      if (andChat)
        window.dispatchEvent(
          new CustomEvent("openclaw:agent-added", { detail: { agentId: r.agentId, name: a.title } }),
        );
    } catch (e) {
      env.toast.error(t("store.employees.addFailed", { msg: errText(e) }));
    } finally {
      setBusy((b) => ({ ...b, [a.id]: false }));
    }
  };
  return (
    <>
      <StoreLayout
        segments={[{ key: "market", label: t("store.employees.tabMarket") }]}
        segment="market"
        onSegment={() => undefined}
        search={search}
        onSearch={setSearch}
        placeholder={t("store.employees.searchPlaceholder")}
        categories={categories}
        category={category}
        onCategory={setCategory}
        loading={loading}
        empty={t("store.employees.empty")}
        count={shown.length}
      >
        {shown.map((a) => (
          <div
            key={a.id}
            className="cursor-pointer rounded-xl border border-default-200 p-3"
            onClick={() => setDetail(a)}
          >
            <div className="flex items-center gap-2">
              <span className="flex h-10 w-10 items-center justify-center rounded-full bg-default-100 text-xl">🤖</span>
              <span className="font-medium">{a.title}</span>
              <button
                type="button"
                className="ml-auto flex items-center gap-1 rounded-full bg-default-100 px-2 py-1 text-xs"
                onClick={(e) => {
                  e.stopPropagation();
                  void add(a, false);
                }}
              >
                {busy[a.id] ? (
                  <Loader2 size={12} className="animate-spin" />
                ) : isAdded(a) ? (
                  <>
                    <Check size={12} /> {t("store.employees.added")}
                  </>
                ) : (
                  <>
                    <Plus size={12} /> {t("store.employees.add")}
                  </>
                )}
              </button>
            </div>
            <p className="mt-1 line-clamp-2 text-xs text-default-500">{a.shortDesc}</p>
          </div>
        ))}
      </StoreLayout>
      {detail ? (
        <Dialog
          wide
          onClose={() => setDetail(null)}
          action={
            <button
              type="button"
              className={actionButton}
              onClick={() => {
                void add(detail, true);
                setDetail(null);
              }}
            >
              {isAdded(detail) ? t("store.employees.added") : t("store.employees.addAndChat")}
            </button>
          }
        >
          <h3 className="font-semibold">🤖 {detail.title}</h3>
          <p className="my-2 text-sm">{detail.shortDesc}</p>
          <ul className="mb-2 list-disc pl-5 text-sm">
            {(detail.agentTemplateSnapshot?.coreFeatures ?? []).map((f, i) => (
              <li key={i}>
                {typeof f === "string"
                  ? f
                  : `${String((f as { title?: unknown }).title ?? "")} — ${String((f as { desc?: unknown }).desc ?? "")}`}
              </li>
            ))}
          </ul>
          <p className="mb-1 text-xs text-default-500">{t("store.employees.tryThese")}</p>
          <div className="flex flex-wrap gap-2">
            {(detail.agentTemplateSnapshot?.onboardingJson?.items ?? []).map((it, i) => (
              <button
                key={i}
                type="button"
                className="flex items-center gap-1 rounded-full bg-default-100 px-3 py-1 text-xs"
                onClick={() => {
                  fillInput(it.content ?? "");
                  setDetail(null);
                }}
              >
                {it.isScheduled ? <Clock size={12} /> : null}
                {it.title}
              </button>
            ))}
          </div>
        </Dialog>
      ) : null}
    </>
  );
}

export function ConnectorView({ env }: { env: MarketEnv }) {
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState(ALL);
  const [items, setItems] = useState<ConnectorListing[]>([]);
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState<Record<string, boolean>>({});
  const [connected, setConnected] = useState<Record<string, boolean>>({});
  const [detail, setDetail] = useState<ConnectorDetail | null>(null);
  const query = useDebounced(`${search}\u0000${category}`, 200);
  const seenCategories = useRef<string[]>([]);
  useEffect(() => {
    const [q, cat] = query.split("\u0000") as [string, string];
    const ctl = new AbortController();
    const params = new URLSearchParams();
    if (cat !== ALL) params.set("category", cat);
    if (q.trim()) params.set("q", q.trim());
    setLoading(true);
    env.market
      .get(`/market/openclaw/store/connectors?${params.toString()}`, connectorPage, ctl.signal)
      .then((r) => setItems(r.items))
      .catch(() => !ctl.signal.aborted && setItems([]))
      .finally(() => !ctl.signal.aborted && setLoading(false));
    return () => ctl.abort();
  }, [query, env.market]);
  for (const c of items.flatMap((i) => i.categories ?? []))
    if (!seenCategories.current.includes(c)) seenCategories.current.push(c);

  const connect = async (x: ConnectorListing) => {
    if (busy[x.platformId] || connected[x.platformId] || !isSafePathId(x.platformId)) return;
    setBusy((b) => ({ ...b, [x.platformId]: true }));
    try {
      const r = await env.market.post<{ skillSlug?: string }>(
        `/market/openclaw/store/connectors/${enc(x.platformId)}/connect`,
      );
      if (r.skillSlug && isSafeSlug(r.skillSlug)) {
        await env.market.post(`/market/openclaw/store/skills/${enc(r.skillSlug)}/install`).catch(() => undefined);
        await env
          .invoke("install_openclaw_skill", {
            slug: r.skillSlug,
            jwt: env.market.token(),
            enterpriseId: env.market.orgId(),
          })
          .catch(() => undefined);
      }
      setConnected((m) => ({ ...m, [x.platformId]: true }));
      if (r.skillSlug) env.toast.success(t("store.connectors.connected"));
      else env.toast.info(t("store.connectors.comingSoon"));
    } catch (e) {
      env.toast.error(errText(e));
    } finally {
      setBusy((b) => ({ ...b, [x.platformId]: false }));
    }
  };
  const open = (x: ConnectorListing) => {
    if (!isSafePathId(x.platformId)) return;
    env.market
      .get(`/market/openclaw/store/connectors/${enc(x.platformId)}`, connectorDetail)
      .then(setDetail)
      .catch(() => undefined);
  };
  return (
    <>
      <StoreLayout
        segments={[{ key: "c", label: t("store.connectors.title") }]}
        segment="c"
        onSegment={() => undefined}
        search={search}
        onSearch={setSearch}
        placeholder={t("store.connectors.searchPlaceholder")}
        hint={t("store.connectors.hint")}
        categories={[ALL, ...seenCategories.current]}
        category={category}
        onCategory={setCategory}
        loading={loading}
        empty=""
        count={items.length}
      >
        {items.map((x) => (
          <div
            key={x.platformId}
            className="flex cursor-pointer gap-3 rounded-xl border border-default-200 p-3"
            onClick={() => open(x)}
          >
            <span className="text-2xl">🔌</span>
            <div className="min-w-0 flex-1">
              <div className="font-medium">{x.name}</div>
              <p className="truncate text-xs text-default-500">{x.description}</p>
            </div>
            <button
              type="button"
              aria-label={connected[x.platformId] ? t("store.connectors.connected") : t("store.connectors.connect")}
              onClick={(e) => {
                e.stopPropagation();
                void connect(x);
              }}
            >
              {busy[x.platformId] ? (
                <Loader2 size={16} className="animate-spin" />
              ) : connected[x.platformId] ? (
                <Check size={16} />
              ) : (
                <Plus size={16} />
              )}
            </button>
          </div>
        ))}
      </StoreLayout>
      {detail ? (
        <Dialog
          onClose={() => setDetail(null)}
          action={
            <button
              type="button"
              className={actionButton}
              disabled={!detail.skillSlug}
              onClick={() => void connect(detail)}
            >
              {connected[detail.platformId] ? t("store.connectors.connected") : t("store.connectors.connect")}
            </button>
          }
        >
          <h3 className="font-semibold">🔌 {detail.name}</h3>
          <p className="my-2 text-sm">{detail.description}</p>
          <ul className="mb-2 text-sm">
            {(detail.capabilityDetail ?? []).map((c) => (
              <li key={c.name}>
                <b>{c.name}</b> {c.desc}
              </li>
            ))}
          </ul>
          {detail.examplePrompts?.length ? (
            <p className="mb-1 text-xs text-default-500">{t("store.connectors.examplePrompts")}</p>
          ) : null}
          {(detail.examplePrompts ?? []).map((p) => (
            <button
              key={p}
              type="button"
              className="mb-1 block w-full rounded-lg bg-default-100 px-3 py-2 text-left text-sm"
              onClick={() => {
                fillInput(p);
                setDetail(null);
              }}
            >
              {p}
            </button>
          ))}
          {!detail.skillSlug ? <p className="text-xs text-warning">{t("store.connectors.comingSoonNote")}</p> : null}
        </Dialog>
      ) : null}
    </>
  );
}

export const CRON_PRESETS: [string, string][] = [
  ["每天 9 点", "0 9 * * *"],
  ["每周一 9 点", "0 9 * * 1"],
  ["每月 1 号 9 点", "0 9 1 * *"],
  ["每小时整点", "0 * * * *"],
  ["每 5 分钟", "*/5 * * * *"],
];

/** Scheduled jobs: the template gallery and the job form (jobs are kept by the runtime). */
export interface CronJob {
  id: string;
  name: string;
  schedule: string;
  message?: string;
  enabled?: boolean;
}

export function CronView({
  env,
  addJob,
  listJobs,
  actions,
}: {
  env: MarketEnv;
  addJob: (job: { name: string; schedule: string; message: string }) => Promise<void>;
  listJobs: () => Promise<CronJob[]>;
  /** Edit, run, past runs and delete of a listed job. */
  actions?: JobActions;
}) {
  const [templates, setTemplates] = useState<CronTemplate[]>([]);
  const [jobs, setJobs] = useState<CronJob[]>([]);
  const [libraryOpen, setLibraryOpen] = useState(false);
  useEffect(() => {
    listJobs()
      .then(setJobs)
      .catch(() => setJobs([]));
  }, [listJobs]);
  const [form, setForm] = useState<{ id?: string; name: string; schedule: string; message: string } | null>(null);
  const reloadJobs = () => void listJobs().then(setJobs, () => undefined);
  useEffect(() => {
    env.market
      .get("/market/openclaw/store/cron-templates", cronTemplatePage)
      .then((r) => setTemplates(r.items))
      .catch(() => setTemplates([]));
  }, [env.market]);
  const pick = (tpl: CronTemplate) => {
    if (isSafePathId(tpl.id))
      void env.market.post(`/market/openclaw/store/cron-templates/${enc(tpl.id)}/install`).catch(() => undefined);
    setForm({ name: tpl.title, schedule: tpl.cronExpr, message: tpl.payloadMessage });
  };
  if (form)
    return (
      <div className="mx-auto max-w-lg space-y-3 p-6">
        <input
          className="w-full rounded border p-2 text-sm"
          aria-label="任务名称"
          value={form.name}
          onChange={(e) => setForm({ ...form, name: e.target.value })}
        />
        <div className="flex flex-wrap gap-2">
          {CRON_PRESETS.map(([label, expr]) => (
            <button
              key={expr}
              type="button"
              className="rounded-full bg-default-100 px-2 py-1 text-xs"
              onClick={() => setForm({ ...form, schedule: expr })}
            >
              {label}
            </button>
          ))}
        </div>
        <input
          className="w-full rounded border p-2 font-mono text-sm"
          aria-label="执行时间"
          value={form.schedule}
          onChange={(e) => setForm({ ...form, schedule: e.target.value })}
        />
        <textarea
          className="w-full rounded border p-2 text-sm"
          aria-label="提示词"
          value={form.message}
          onChange={(e) => setForm({ ...form, message: e.target.value })}
        />
        <div className="flex gap-2">
          <button
            type="button"
            className={actionButton}
            onClick={() =>
              void (form.id && actions ? actions.update(form.id, form) : addJob(form))
                .then(() => listJobs().then(setJobs, () => undefined))
                .then(() => setForm(null))
                .catch((e: unknown) => env.toast.error(errText(e)))
            }
          >
            保存
          </button>
          <button type="button" className="w-full rounded-xl bg-default-100 py-2 text-sm" onClick={() => setForm(null)}>
            取消
          </button>
        </div>
      </div>
    );
  const cards = (
    <div className="grid grid-cols-2 gap-3">
      {templates.map((tpl) => (
        <button
          key={tpl.id}
          type="button"
          className="rounded-xl border border-default-200 p-3 text-left"
          onClick={() => pick(tpl)}
        >
          <div className="font-medium">{tpl.title}</div>
          <p className="line-clamp-2 text-xs text-default-500">{tpl.description}</p>
        </button>
      ))}
    </div>
  );
  const custom = (
    <button
      type="button"
      className="mt-4 rounded-xl bg-pink-500 px-4 py-2 text-sm text-white"
      onClick={() => setForm({ name: "", schedule: "0 9 * * *", message: "" })}
    >
      {t("store.cron.custom")}
    </button>
  );
  if (jobs.length === 0)
    return (
      <div className="p-6">
        <h2 className="text-lg font-semibold">{t("store.cron.heroTitle")}</h2>
        <p className="mb-4 text-sm text-default-500">{t("store.cron.heroSubtitle")}</p>
        {cards}
        {custom}
      </div>
    );
  return (
    <div className="space-y-3 p-6">
      <ul className="divide-y divide-default-100 rounded-xl border border-default-200" aria-label="定时任务">
        {jobs.map((j) =>
          actions ? (
            <JobRow
              key={j.id}
              job={j}
              actions={actions}
              onEdit={() => setForm({ id: j.id, name: j.name, schedule: j.schedule, message: j.message ?? "" })}
              onChanged={reloadJobs}
              onError={(e) => env.toast.error(e)}
            />
          ) : (
            <li key={j.id} className="flex gap-3 px-3 py-2 text-sm">
              <span className="font-medium">{j.name}</span>
              <code className="text-default-500">{j.schedule}</code>
              <span className="truncate text-default-400">{j.message}</span>
            </li>
          ),
        )}
      </ul>
      {custom}
      {templates.length > 0 ? (
        <details open={libraryOpen} onToggle={(e) => setLibraryOpen((e.target as HTMLDetailsElement).open)}>
          <summary className="cursor-pointer text-sm">{t("store.cron.library", { n: templates.length })}</summary>
          <div className="mt-2">{cards}</div>
        </details>
      ) : null}
    </div>
  );
}
