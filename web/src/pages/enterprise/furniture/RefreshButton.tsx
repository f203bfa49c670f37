import { Button } from "@heroui/react";
import { RefreshCw } from "lucide-react";
import { useTranslation } from "react-i18next";

export interface RefreshButtonProps {
  /** The query the page shows: reading it again is what "refresh" means. */
  query: { isFetching: boolean; refetch: () => unknown };
}

/** The header's "刷新" of an administration page: a spinner while the page's query reads. */
export function RefreshButton({ query }: RefreshButtonProps) {
  const { t } = useTranslation("enterpriseAdmin", { keyPrefix: "enterpriseAdmin" });
  return (
    <Button
      size="sm"
      variant="flat"
      startContent={query.isFetching ? undefined : <RefreshCw size={14} />}
      isLoading={query.isFetching}
      onPress={() => void query.refetch()}
    >
      {t("common.refresh")}
    </Button>
  );
}
