import { describe, expect, it } from "vitest";
import { imRequest, type ImForm } from "./integrations-logic";

const form: ImForm = {
  appId: " cli_a1 ",
  corpId: "",
  agentId: "",
  secret: "",
  webhookToken: "",
  webhookAesKey: "",
  codes: [
    { type: " expense ", code: " APPROVAL-1 " },
    { type: "", code: "x" },
    { type: "leave", code: " " },
  ],
};

describe("saving a provider", () => {
  it("leaves blank secrets out so the stored ones stay, and drops half-filled mappings", () => {
    expect(imRequest(form)).toEqual({
      appId: "cli_a1",
      corpId: "",
      agentId: "",
      approvalCodes: { expense: "APPROVAL-1" },
    });
  });
  it("sends typed secrets as typed", () => {
    expect(imRequest({ ...form, secret: " s ", webhookToken: "t", webhookAesKey: "k" })).toMatchObject({
      secret: " s ",
      webhookToken: "t",
      webhookAesKey: "k",
    });
  });
});
