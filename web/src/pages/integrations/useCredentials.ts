// Queries and actions of the credentials page. Typed values leave the card in
// the save call only; the rows never carry a secret back.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import {
  credentialKeys,
  credentialQueries,
  deleteCredential,
  importCredentialsFromEnv,
  saveCredential,
  testCredential,
  type CredentialTestAnswer,
} from "../../api/credentials";
import { useAction, useAlertPair } from "../../kit";
import { typedFields } from "./integrations-logic";

type Outcome = ReturnType<typeof useAlertPair>;

export function useCredentialRows() {
  return useQuery(credentialQueries.rows());
}

export function useImport(outcome: Outcome) {
  const action = useAction({
    run: () => importCredentialsFromEnv(),
    invalidates: [credentialKeys.all],
    silent: true,
    onSuccess: (r) =>
      outcome.report(r.imported.length ? `已从环境导入(平台级):${r.imported.join(", ")}` : "环境无可导入的完整凭证"),
    onError: (e) => outcome.fail(e),
  });
  return { busy: action.busy, perform: () => (outcome.clear(), action.perform()) };
}

/** One platform card: its inputs, save, test and delete. */
export function useCredentialCard(platform: string, label: string, outcome: Outcome) {
  const [values, setValues] = useState<Record<string, string>>({});
  const [test, setTest] = useState<CredentialTestAnswer | null>(null);
  const save = useAction({
    run: () => saveCredential(platform, typedFields(values)),
    invalidates: [credentialKeys.all],
    silent: true,
    onSuccess: () => {
      setValues({});
      outcome.report(`${label} 凭证已保存`);
    },
    onError: (e) => outcome.fail(e),
  });
  const check = useAction({
    run: () => testCredential(platform),
    silent: true,
    onSuccess: (r) => setTest(r),
    onError: (e) => outcome.fail(e),
  });
  const remove = useAction({
    run: () => deleteCredential(platform),
    invalidates: [credentialKeys.all],
    silent: true,
    onSuccess: () => {
      setTest(null);
      outcome.report(`${label} 凭证已删除`);
    },
    onError: (e) => outcome.fail(e),
  });
  return {
    values,
    set: (name: string, value: string) => setValues((v) => ({ ...v, [name]: value })),
    test,
    busy: save.busy || check.busy || remove.busy,
    save: () => (outcome.clear(), save.perform()),
    check: () => (outcome.clear(), setTest(null), check.perform()),
    remove: () => (outcome.clear(), remove.perform()),
  };
}
