import "./testing/domPolyfills";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { it } from "vitest";
import { DataTable } from "./DataTable";
it("dbg", async () => {
  const user = userEvent.setup();
  render(<DataTable ariaLabel="t" columns={[{ key: "name", label: "n" }]} items={[{ id: "a", name: "A" }]} rowKey={(r) => r.id}
    rowActions={[{ key: "e", label: "E", onAction: () => {} }]} />);
  const b = screen.getByRole("button", { name: "行操作" });
  await user.click(b);
  console.log("expanded", b.getAttribute("aria-expanded"), screen.queryAllByRole("menu").length, screen.queryAllByRole("dialog").length);
  await new Promise((r) => setTimeout(r, 300));
  console.log("expanded", b.getAttribute("aria-expanded"), screen.queryAllByRole("menu").length);
  console.log(document.body.innerHTML.length);
});
