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
  Switch,
  Tooltip,
} from "@heroui/react";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { CATALOG_TYPES, type CatalogItem } from "@/api/loyalty";
import { AlertPair, DataTable, tableQuery, useConfirm, type TableColumnDef } from "@/kit";
import { catalogTypeLabel, wholeOr } from "./loyalty-logic";
import { useCatalog, useCatalogEdit } from "./useLoyalty";

/** The edit dialog keeps its input and shows the failure when a save fails. */
function EditDialog({
  item,
  onClose,
  onSaved,
}: {
  item: CatalogItem;
  onClose: () => void;
  onSaved: (name: string) => void;
}) {
  const [name, setName] = useState(item.name);
  const [cost, setCost] = useState(String(item.costPoints));
  const save = useCatalogEdit();
  const submit = async () => {
    const edit = { id: item.id, name: name.trim(), costPoints: wholeOr(cost, 1) };
    if ((await save.perform(edit)) === undefined) return;
    onSaved(edit.name);
    onClose();
  };
  return (
    <Modal isOpen size="sm" placement="center" backdrop="blur" onOpenChange={(open) => (open ? null : onClose())}>
      <ModalContent>
        <ModalHeader>改价 / 改名 · {catalogTypeLabel(item.type)}</ModalHeader>
        <ModalBody>
          <Input size="sm" label="名称" value={name} onValueChange={setName} />
          <Input size="sm" type="number" min={1} label="积分价" value={cost} onValueChange={setCost} />
          <AlertPair error={save.alerts.props.error} />
        </ModalBody>
        <ModalFooter>
          <Button size="sm" variant="flat" onPress={onClose}>
            取消
          </Button>
          <Button
            size="sm"
            color="primary"
            isLoading={save.busy}
            isDisabled={!name.trim()}
            onPress={() => void submit()}
          >
            保存
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}

export function CatalogTab() {
  const [name, setName] = useState("");
  const [type, setType] = useState<string>("coupon");
  const [cost, setCost] = useState("100");
  const [editing, setEditing] = useState<CatalogItem | null>(null);
  const { list, alerts, create, shelve, remove } = useCatalog(() => setName(""));
  const { confirm, dialog } = useConfirm();

  const del = async (row: CatalogItem) => {
    const ok = await confirm({
      title: "删除兑换标的",
      body: `删除后该标的从积分商城移除,不可再被兑换。确认删除 ${row.name}?`,
      confirmText: "删除",
      tone: "danger",
    });
    if (ok) await remove.perform(row);
  };

  const columns: TableColumnDef<CatalogItem>[] = [
    { key: "name", label: "标的名" },
    { key: "type", label: "类型", render: (r) => catalogTypeLabel(r.type) },
    {
      key: "costPoints",
      label: "积分价",
      align: "end",
      render: (r) => (
        <Chip size="sm" variant="flat">
          {r.costPoints} 分
        </Chip>
      ),
    },
    {
      key: "enabled",
      label: "上下架",
      render: (r) => (
        <Tooltip content={r.enabled ? "在架(点击下架)" : "已下架(点击上架)"}>
          <div className="inline-flex items-center gap-2">
            {/* The reading sits beside the switch, so its name stays the row's own. */}
            <Switch
              size="sm"
              isSelected={r.enabled}
              aria-label={`${r.name} ${r.enabled ? "在架" : "下架"}`}
              onValueChange={() => void shelve.perform(r)}
            />
            <span className="text-xs">{r.enabled ? "在架" : "下架"}</span>
          </div>
        </Tooltip>
      ),
    },
  ];

  return (
    <div className="flex flex-col gap-3">
      {dialog}
      {editing ? (
        <EditDialog
          key={editing.id}
          item={editing}
          onClose={() => setEditing(null)}
          onSaved={(n) => alerts.report(`已保存 ${n}`)}
        />
      ) : null}
      <AlertPair {...alerts.props} />
      <div className="flex flex-wrap items-end gap-2">
        <Input size="sm" label="标的名" className="max-w-xs" value={name} onValueChange={setName} />
        <Select
          size="sm"
          label="类型"
          className="max-w-[10rem]"
          selectedKeys={[type]}
          disallowEmptySelection
          onSelectionChange={(keys) => {
            const key = Array.from(keys)[0];
            if (typeof key === "string") setType(key);
          }}
        >
          {CATALOG_TYPES.map((t) => (
            <SelectItem key={t}>{catalogTypeLabel(t)}</SelectItem>
          ))}
        </Select>
        <Input
          size="sm"
          type="number"
          min={1}
          label="积分价"
          className="max-w-[8rem]"
          value={cost}
          onValueChange={setCost}
        />
        <Button
          size="sm"
          color="primary"
          startContent={<Plus size={14} />}
          isDisabled={!name.trim()}
          isLoading={create.busy}
          onPress={() => void create.perform({ name: name.trim(), type, costPoints: wholeOr(cost, 1) })}
        >
          建标的
        </Button>
      </div>
      <DataTable
        ariaLabel="兑换商城标的"
        isCompact
        columns={columns}
        {...tableQuery(list)}
        rowKey={(r) => r.id}
        rowActions={[
          { key: "edit", label: "改价 / 改名", icon: <Pencil size={14} />, onAction: (r) => setEditing(r) },
          { key: "delete", label: "删除", tone: "danger", icon: <Trash2 size={14} />, onAction: (r) => void del(r) },
        ]}
        emptyTitle="还没有兑换标的"
        emptyHint="建一个兑换标的(券/余额/礼品卡/实物)上架到积分商城。"
      />
    </div>
  );
}
