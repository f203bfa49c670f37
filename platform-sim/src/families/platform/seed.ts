// The release train's seeded channels (part of the core seed).
import { DAY, type ReleaseTrain, type SeedContext } from "../../state.ts";

export function seedReleaseTrains(s: SeedContext): Map<string, ReleaseTrain> {
  const trains = new Map<string, ReleaseTrain>();
  trains.set("stable", {
    train: "2024.06-stable",
    channel: "stable",
    publishedAt: s.ago(3 * DAY),
    components: [
      {
        component: "quorin",
        componentType: "desktop",
        version: "1.4.0",
        minVersion: "0.1.0",
        enforcement: "recommended",
        notes: "扫码地图与合规导出改进",
      },
      { component: "quorin", componentType: "service", version: "2.7.3" },
      { component: "pelkor", componentType: "cli", version: "0.9.2", enforcement: "optional" },
    ],
  });
  trains.set("beta", {
    train: "2024.07-beta",
    channel: "beta",
    publishedAt: s.ago(1 * DAY),
    components: [
      {
        component: "quorin",
        componentType: "desktop",
        version: "1.5.0-beta.1",
        minVersion: "0.1.0",
        enforcement: "optional",
      },
    ],
  });
  return trains;
}
