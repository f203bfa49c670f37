import { Alert, Autocomplete, AutocompleteItem, Button, Input, Select, SelectItem, Tooltip } from "@heroui/react";
import { Link2, Package, Users } from "lucide-react";
import { useMemo, useState } from "react";
import { skuLabel } from "../../../api/products";
import { LINK_MAX_CHARS } from "@contract/limits.ts";
import { QueryView, errorText, fieldLimit } from "../../../kit";
import { scanDomainOptions } from "../shared/domains";
import { DEFAULT_SCAN_DOMAIN } from "../shared/links";
import { EMPTY_TARGET, TARGET_KINDS, urlTarget, type TargetForm, type TargetKind } from "./target";
import { useCreateSku, useDomains, useSkus, type CreateSkuOp, type OrphanProduct } from "./useBinding";

export interface TargetPickerProps {
  value: TargetForm;
  onChange: (target: TargetForm) => void;
}

const KIND_ICONS: Record<TargetKind, typeof Link2> = { sku: Package, url: Link2, group: Users };

/** "绑到哪": a product (SKU, with on-the-spot creation) or a landing link on a whitelisted domain. */
export function TargetPicker({ value, onChange }: TargetPickerProps) {
  const skus = useSkus();
  // Without the domain list the platform's default domain is still offered.
  const domains = useDomains();
  const [domain, setDomain] = useState(DEFAULT_SCAN_DOMAIN);
  const [path, setPath] = useState("");
  const [pathError, setPathError] = useState<string>();
  const linkLimit = fieldLimit(value.url, LINK_MAX_CHARS);
  const [newName, setNewName] = useState("");
  const creating = useCreateSku();

  const options = useMemo(() => scanDomainOptions(domains.data ?? []), [domains.data]);

  const formUrl = (d: string, p: string) => {
    const next = urlTarget(d, p);
    setPathError(next.error);
    onChange(next.target);
  };

  const chooseKind = (kind: TargetKind) => {
    if (kind === "url") formUrl(domain, path);
    else onChange({ ...EMPTY_TARGET, resolutionType: kind });
  };

  const [orphan, setOrphan] = useState<OrphanProduct | null>(null);
  const run = async (op: CreateSkuOp) => {
    const outcome = await creating.perform(op);
    if (!outcome) return;
    if ("orphan" in outcome) {
      setOrphan(outcome.orphan);
      if (op.kind === "create") setNewName("");
      return;
    }
    setOrphan(null);
    if ("sku" in outcome) {
      const { sku, name } = outcome;
      onChange({ resolutionType: "sku", ref: sku.id, url: "", label: sku.skuName || name });
      if (op.kind === "create") setNewName("");
    }
  };
  const create = async () => {
    const name = newName.trim();
    if (name) await run({ kind: "create", name });
  };

  return (
    <div className="flex flex-col gap-3" aria-label="绑到哪" role="group">
      <div className="flex flex-wrap gap-2">
        {value.resolutionType === "item" ? (
          // A serial item is bound by the import, not chosen here; it is still what the code points at.
          <Tooltip content="该码绑定到一物一码单品">
            <Button size="sm" variant="solid" color="primary" startContent={<Package size={14} />} aria-pressed>
              单品
            </Button>
          </Tooltip>
        ) : null}
        {TARGET_KINDS.map((k) => {
          const Icon = KIND_ICONS[k.key];
          const button = (
            <Button
              key={k.key}
              size="sm"
              variant={value.resolutionType === k.key ? "solid" : "bordered"}
              color={value.resolutionType === k.key ? "primary" : "default"}
              startContent={<Icon size={14} />}
              isDisabled={k.disabled}
              aria-pressed={value.resolutionType === k.key}
              onPress={() => chooseKind(k.key)}
            >
              <span className="flex flex-col items-start leading-tight">
                <span>{k.label}</span>
              </span>
            </Button>
          );
          return k.disabled ? (
            <Tooltip key={k.key} content={k.hint}>
              <span>{button}</span>
            </Tooltip>
          ) : (
            <Tooltip key={k.key} content={k.hint}>
              {button}
            </Tooltip>
          );
        })}
      </div>

      {value.resolutionType === "url" ? (
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          <Select
            size="sm"
            label="落地域名(白名单)"
            selectedKeys={[domain]}
            disallowEmptySelection
            onSelectionChange={(keys) => {
              const d = String(Array.from(keys)[0] ?? domain);
              setDomain(d);
              formUrl(d, path);
            }}
          >
            {options.map((o) => (
              <SelectItem key={o.host}>{o.label}</SelectItem>
            ))}
          </Select>
          <Input
            size="sm"
            label="路径(可选)"
            placeholder="/promo/spring"
            startContent={<span className="whitespace-nowrap text-xs text-default-500">{`https://${domain}`}</span>}
            value={path}
            onValueChange={(p) => {
              setPath(p);
              formUrl(domain, p);
            }}
            // The whole link counts against the platform's limit, not the path alone.
            {...linkLimit.props}
            isInvalid={!!pathError || linkLimit.over}
            errorMessage={pathError ?? linkLimit.props.errorMessage}
          />
        </div>
      ) : value.resolutionType === "sku" ? (
        <div className="grid grid-cols-1 gap-3 md:grid-cols-[minmax(0,1fr)_auto]">
          <QueryView query={skus} loadingLabel="加载商品…">
            {(list) => (
              <Autocomplete
                size="sm"
                label="选择商品(SKU)"
                placeholder={list.length ? "搜索商品名…" : "暂无商品,右侧现场新建"}
                selectedKey={value.ref || null}
                onSelectionChange={(key) => {
                  const sku = list.find((s) => s.id === key);
                  if (sku)
                    onChange({
                      resolutionType: "sku",
                      ref: sku.id,
                      url: "",
                      label: sku.skuName || sku.productName || sku.skuCode,
                    });
                }}
              >
                {list.map((s) => (
                  <AutocompleteItem key={s.id}>{skuLabel(s)}</AutocompleteItem>
                ))}
              </Autocomplete>
            )}
          </QueryView>
          {orphan ? (
            <Alert
              className="md:col-span-2"
              color="warning"
              title={`商品「${orphan.name}」已建,但它的默认 SKU 没建成`}
              description={
                <div className="flex flex-col gap-2">
                  <span>{orphan.error}</span>
                  <span>没有 SKU 的商品无法绑码:可重试建 SKU,或把这个商品删掉。</span>
                  <div className="flex gap-2">
                    <Button
                      size="sm"
                      color="primary"
                      isLoading={creating.busy}
                      onPress={() => void run({ kind: "retrySku", orphan })}
                    >
                      重试建 SKU
                    </Button>
                    <Button
                      size="sm"
                      color="danger"
                      variant="flat"
                      isDisabled={creating.busy}
                      onPress={() => void run({ kind: "delete", orphan })}
                    >
                      删除该商品
                    </Button>
                  </div>
                </div>
              }
            />
          ) : null}
          <div className="flex items-start gap-2">
            <Input
              size="sm"
              aria-label="现场新建商品"
              label="现场新建商品"
              placeholder="商品名"
              value={newName}
              onValueChange={(v) => {
                setNewName(v);
                creating.reset();
              }}
              // The picker stays as it was; the reason is shown under the field.
              isInvalid={!!creating.error}
              errorMessage={creating.error ? errorText(creating.error) : undefined}
            />
            <Button
              size="sm"
              className="mt-1"
              isDisabled={!newName.trim()}
              isLoading={creating.busy}
              onPress={() => void create()}
            >
              建
            </Button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
