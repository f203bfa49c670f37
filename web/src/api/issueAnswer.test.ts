import { describe, expect, it } from "vitest";
import { readIssueAnswer } from "./issueAnswer";

const head = '{"batchId":"B1","count":3,"seqStart":1,"seqEnd":3';

describe("readIssueAnswer", () => {
  it.each([
    ["fixed-width codes", `${head},"tokens":["C3AAAA","C3BBBB","C3CCCC"]}`],
    ["with bound and replayed", `${head},"bound":"sku:1","replayed":true,"tokens":["C3AAAA","C3BBBB"]}`],
    ["no codes", `${head},"tokens":[]}`],
    ["one code", `${head},"tokens":["X"]}`],
    ["codes of different widths", `${head},"tokens":["C3A","C3BBBB","C3CC"]}`],
    ["tokens not last", `{"tokens":["C3AAAA","C3BBBB"],"batchId":"B1","count":2}`],
    ["an escaped code", `${head},"tokens":["C3\\u0041AA","C3BBBB"]}`],
    ["spaces in the array", `${head},"tokens":[ "C3AAAA" , "C3BBBB" ]}`],
    ["a head member named like the array", `{"note":"\\"tokens\\":[","batchId":"B1","tokens":["C3AAAA"]}`],
    ["trailing space", `${head},"tokens":["C3AAAA","C3BBBB"]}  `],
  ])("%s: the same value as the generic parse", (_name, text) => {
    expect(readIssueAnswer(text)).toEqual(JSON.parse(text));
  });

  it.each([
    ["cut short", `${head},"tokens":["C3AAAA","C3BB`],
    ["not JSON", "<html>"],
  ])("%s: throws as the generic parse does", (_name, text) => {
    expect(() => readIssueAnswer(text)).toThrow();
  });

  it("reads 1,000,000 codes", () => {
    const codes = Array.from({ length: 1_000_000 }, (_, i) => `C3${String(i).padStart(14, "0")}`);
    const text = `${head},"tokens":${JSON.stringify(codes)}}`;
    const value = readIssueAnswer(text) as { tokens: string[] };
    expect(value.tokens).toHaveLength(1_000_000);
    expect(value.tokens[999_999]).toBe(codes[999_999]);
  });
});
