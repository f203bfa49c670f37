import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { renderPage, signedInSim, type CodeSim } from "../testing";
import { SerialTask } from "./SerialTask";

let sim: CodeSim;

beforeEach(async () => {
  sim = await signedInSim();
});
afterEach(cleanup);

async function pick(user: ReturnType<typeof userEvent.setup>, label: RegExp, option: RegExp) {
  await user.click(screen.getByRole("button", { name: label }));
  await user.click(await screen.findByRole("option", { name: option }));
  await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
}

async function setup() {
  const issued = await sim.api<{ tokens: string[] }>("POST", "/quorin/codes/batch", {
    segmentPrefix: "C3",
    count: 3,
    idempotencyKey: crypto.randomUUID(),
  });
  const user = userEvent.setup();
  renderPage(<SerialTask />);
  await screen.findByText("① 这批码属于哪个商品");
  await pick(user, /选择商品\(SKU\)/, /WATER-550/);
  const table = screen.getByLabelText("码↔序列号对照表");
  const [t1, t2, t3] = issued.tokens;
  fireEvent.change(table, {
    target: { value: `token,serial,lot\n${t1},SN-9001,L1\n${t2},SN-9002,L1\n${t3},SN-0001,L1` },
  });
  return { user, table, tokens: issued.tokens };
}

const importButton = () => screen.getByRole("button", { name: /确认导入/ });

async function check(user: ReturnType<typeof userEvent.setup>) {
  await user.click(screen.getByRole("button", { name: "预检差异" }));
  await waitFor(() => expect(importButton()).toBeEnabled());
}

describe("serial import", () => {
  it("imports only right after a dry run of exactly the current input", async () => {
    const { user, table } = await setup();
    expect(screen.getByRole("button", { name: /批号列/ })).toHaveTextContent("第 3 列(lot)");
    expect(importButton()).toBeDisabled();
    await check(user);
    expect(importButton()).toHaveTextContent("确认导入(2 可绑)");
    const box = screen.getByRole("region", { name: "预检结果" });
    expect(within(box).getByText("该商品已有此序列号")).toBeTruthy();

    // Each change of what would be sent discards the check.
    const changes: [string, () => Promise<void> | void][] = [
      [
        "text",
        () =>
          void fireEvent.change(table, { target: { value: `${(table as HTMLTextAreaElement).value}\n` + "X,Y,Z" } }),
      ],
      ["header switch", () => user.click(screen.getByRole("switch", { name: "首行是表头" }))],
      // The header named the lot column, so it is mapped already; taking it out is a change.
      ["mapping", () => pick(user, /批号列/, /不导入/)],
      ["SKU", () => pick(user, /选择商品\(SKU\)/, /TEA-GIFT-01/)],
    ];
    for (const [what, change] of changes) {
      await check(user);
      await change();
      await waitFor(() => expect(importButton(), what).toBeDisabled());
    }
  });

  it("binds after the check and needs a new check before importing again", async () => {
    const { user, tokens } = await setup();
    await check(user);
    await user.click(importButton());
    expect(await screen.findByText("导入完成:成功绑定 2 个一物一码,1 行有问题(见下)。")).toBeTruthy();
    expect(importButton()).toBeDisabled();
    const code = await sim.api<{ status: string }>("GET", `/quorin/codes/${tokens[0]}`);
    expect(code.status).toBe("assigned");
  });

  it("warns when the check finds nothing to bind and keeps the import disabled", async () => {
    const { user, table } = await setup();
    fireEvent.change(table, { target: { value: "token,serial\nNO-SUCH-CODE,SN-1" } });
    await user.click(screen.getByRole("button", { name: "预检差异" }));
    const box = await screen.findByRole("region", { name: "预检结果" });
    expect(within(box).getByText("没有可导入的行")).toBeTruthy();
    expect(within(box).queryByText("预检通过")).toBeNull();
    expect(importButton()).toBeDisabled();
  });

  it("offers no actions for a header-only table or one column used twice", async () => {
    const { user, table } = await setup();
    fireEvent.change(table, { target: { value: "a,b" } });
    expect(screen.queryByRole("button", { name: "预检差异" })).toBeNull();
    fireEvent.change(table, { target: { value: "a,b\nc,d" } });
    await pick(user, /序列号列/, /第 1 列/);
    expect(screen.getByText("码号列与序列号列不能是同一列。")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "预检差异" })).toBeNull();
  });
});
