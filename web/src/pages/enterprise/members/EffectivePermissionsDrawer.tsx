import { Chip, Spinner, Tooltip } from "@heroui/react";
import { CircleAlert, Layers, ScanSearch, ShieldQuestion, Store } from "lucide-react";
import {
  effectiveDataTier,
  isEmptyPermissions,
  isEndpointUnavailable,
  type EffectivePermissions,
  type MemberRecord,
} from "../../../api/admin";
import type { Translate } from "../console/context";
import { AdminDrawer, EmptyState, SectionCard, StatCard, TONES, tierTone } from "../furniture";
import { useEffectivePermissions } from "./useMembers";

export interface EffectivePermissionsDrawerProps {
  t: Translate;
  eid: string;
  member: MemberRecord;
  onClose: () => void;
}

const SOURCE_TYPES = ["role", "sub-admin", "share", "role-resource"];

export function EffectivePermissionsDrawer({ t, eid, member, onClose }: EffectivePermissionsDrawerProps) {
  const query = useEffectivePermissions(eid, member);
  const name = member.name || member.username || member.id;
  return (
    <AdminDrawer
      isOpen
      onClose={onClose}
      size="lg"
      tone="info"
      icon={<ScanSearch size={18} />}
      title={t("members.effective.title", { name })}
      subtitle={member.primaryEmail || member.username || member.id}
    >
      {query.isPending ? (
        <Spinner size="sm" aria-label={t("loading")} />
      ) : query.isError ? (
        isEndpointUnavailable(query.error) ? (
          <EmptyState
            icon={<ShieldQuestion size={20} />}
            title={t("members.effective.pendingTitle")}
            description={t("members.effective.pendingDescription")}
          />
        ) : (
          <EmptyState
            icon={<CircleAlert size={20} />}
            title={t("members.effective.failedTitle")}
            description={t("members.effective.failedDescription")}
          />
        )
      ) : isEmptyPermissions(query.data) ? (
        <EmptyState
          icon={<Layers size={20} />}
          title={t("members.effective.emptyTitle")}
          description={t("members.effective.emptyDescription")}
        />
      ) : (
        <Permissions t={t} data={query.data} />
      )}
    </AdminDrawer>
  );
}

function Permissions({ t, data }: { t: Translate; data: EffectivePermissions }) {
  const tier = effectiveDataTier(data);
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-2">
        <StatCard icon={<Layers size={14} />} label={t("members.effective.tiles.scopes")} value={data.scopes.length} />
        <StatCard
          icon={<Layers size={14} />}
          label={t("members.effective.tiles.modules")}
          value={data.modules.length}
        />
        <StatCard icon={<Store size={14} />} label={t("members.effective.tiles.shops")} value={data.shops.length} />
        <StatCard
          icon={<ScanSearch size={14} />}
          label={t("members.effective.tiles.dataScope")}
          value={tier === undefined ? "—" : `L${tier}`}
          tone={tierTone(tier)}
        />
      </div>
      <SectionCard
        title={t("members.effective.modules.title")}
        description={t("members.effective.modules.description")}
      >
        {data.modules.length === 0 ? (
          <p className="text-sm text-default-600">{t("members.effective.modules.empty")}</p>
        ) : (
          <div className="flex flex-col gap-3">
            {data.modules.map((m) => {
              const level = data.dataScopePerModule[m.app];
              return (
                <div key={m.app} className="rounded-lg border border-divider p-3">
                  <div className="mb-2 flex items-center justify-between gap-2">
                    <span className="font-mono text-sm font-semibold uppercase">{m.app}</span>
                    {level !== undefined ? (
                      <Tooltip content={t(`members.effective.tier.${level}`)}>
                        <span className={`rounded-full px-2 py-0.5 text-xs ${TONES[tierTone(level)].chip}`}>
                          {t("members.effective.modules.tier", { level })}
                        </span>
                      </Tooltip>
                    ) : null}
                  </div>
                  <div className="flex flex-wrap gap-1">
                    {m.scopes.map((s) => (
                      <Chip key={s} size="sm" variant="flat" classNames={{ content: "font-mono text-xs" }}>
                        {s}
                      </Chip>
                    ))}
                  </div>
                </div>
              );
            })}
          </div>
        )}
      </SectionCard>
      <SectionCard title={t("members.effective.shops.title")} description={t("members.effective.shops.description")}>
        {data.shops.length === 0 ? (
          <p className="text-sm text-default-600">{t("members.effective.shops.empty")}</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {data.shops.map((s) => (
              <li key={s.shopId} className="flex items-center justify-between gap-2">
                <span>
                  <span className="block text-sm">{s.shopName || s.shopId}</span>
                  {s.shopName ? <span className="block font-mono text-xs text-default-500">{s.shopId}</span> : null}
                </span>
                <span className="flex items-center gap-2">
                  <Chip size="sm" variant="flat" color={s.permission === "manage" ? "warning" : "default"}>
                    {s.permission}
                  </Chip>
                  <span className="text-xs text-default-600">
                    {t(s.via === "share" ? "members.effective.shops.direct" : "members.effective.shops.viaRole")}
                  </span>
                </span>
              </li>
            ))}
          </ul>
        )}
      </SectionCard>
      {data.fieldsExcluded.length > 0 ? (
        <SectionCard
          title={t("members.effective.fields.title")}
          description={t("members.effective.fields.description")}
        >
          <div className="flex flex-wrap gap-1">
            {data.fieldsExcluded.map((f) => (
              <Chip key={f} size="sm" variant="flat" classNames={{ content: "font-mono text-xs line-through" }}>
                {f}
              </Chip>
            ))}
          </div>
        </SectionCard>
      ) : null}
      <SectionCard
        title={t("members.effective.sources.title")}
        description={t("members.effective.sources.description")}
      >
        {data.sources.length === 0 ? (
          <p className="text-sm text-default-600">{t("members.effective.sources.empty")}</p>
        ) : (
          <ol className="flex list-decimal flex-col gap-1 pl-5">
            {data.sources.map((s, i) => (
              <li key={i} className="text-sm">
                <Chip size="sm" variant="flat" className="mr-2">
                  {t(`members.effective.sources.types.${SOURCE_TYPES.includes(s.type) ? s.type : "role"}`)}
                </Chip>
                {s.label ? <span className="mr-2">{s.label}</span> : null}
                {s.detail ? <span className="font-mono text-xs text-default-600">{s.detail}</span> : null}
              </li>
            ))}
          </ol>
        )}
      </SectionCard>
    </div>
  );
}
