import { Building2 } from "lucide-react";
import { EmptyState } from "../furniture";

/** Every page's state when the session carries no organisation. */
export function NoEnterprise({ title, description }: { title: string; description: string }) {
  return (
    <div className="pelkor-card rounded-xl bg-content1">
      <EmptyState icon={<Building2 size={20} aria-hidden />} title={title} description={description} />
    </div>
  );
}
