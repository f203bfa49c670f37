import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import world from "../geo/world.json";
import { PALETTES } from "./palettes";
import {
  WorldCanvas,
  countryAt,
  decodeOutline,
  fitView,
  legendEnds,
  scaleColor,
  toScreen,
  worldPicture,
  type WorldOutline,
} from "./worldMap";

const outline: WorldOutline = decodeOutline(world as never);
/** A place in longitude / latitude, in view units. */
const at = (lon: number, lat: number): [number, number] => [lon, -lat];

describe("world outline", () => {
  it("decodes every country of the file, with the bounds of the whole", () => {
    expect(outline.countries).toHaveLength(world.features.length);
    const cn = outline.countries.find((c) => c.code === "CN")!;
    expect(cn.name).toBe("China");
    const [x0, y0, x1, y1] = cn.box;
    // Roughly 73–135° E, 18–54° N (islands further south).
    expect(x0).toBeGreaterThan(70);
    expect(x1).toBeLessThan(136);
    expect(-y1).toBeLessThan(19);
    expect(-y0).toBeGreaterThan(52);
    expect(outline.bounds.x).toBeLessThan(-170);
    expect(outline.bounds.x + outline.bounds.width).toBeGreaterThan(170);
  });

  it.each([
    ["Beijing", 116.4, 39.9, "CN"],
    ["Washington", -77.0, 38.9, "US"],
    ["Paris", 2.35, 48.85, "FR"],
    ["São Paulo", -46.6, -23.5, "BR"],
    // Lesotho is a hole in South Africa: the point belongs to Lesotho only.
    ["Maseru", 27.9, -29.4, "LS"],
    ["the middle of the Atlantic", -30, 30, null],
    ["the middle of the Pacific", -150, 0, null],
  ])("hit-tests %s", (_name, lon, lat, code) => {
    const [x, y] = at(lon, lat);
    expect(countryAt(outline, x, y)?.code ?? null).toBe(code);
  });
});

describe("layout and legend", () => {
  it("stretches the outline over the box inside its margins", () => {
    const box = { left: 8, right: 8, top: 8, bottom: 8 };
    const t = fitView(outline.bounds, 800, 500, box);
    const { x, y, width, height } = outline.bounds;
    expect(toScreen(t, x, y)).toEqual([8, 8]);
    const [right, bottom] = toScreen(t, x + width, y + height);
    expect(right).toBeCloseTo(792, 6);
    expect(bottom).toBeCloseTo(492, 6);
  });

  it("colours a figure between the legend's stops, 0 to the top", () => {
    const stops = PALETTES.light.legend;
    expect(scaleColor(0, 90, stops)).toBe("rgb(252, 231, 243)");
    expect(scaleColor(90, 90, stops)).toBe("rgb(190, 24, 93)");
    // A third of the way is the second stop; beyond the top stays at the top.
    expect(scaleColor(30, 90, stops)).toBe("rgb(249, 168, 212)");
    expect(scaleColor(500, 90, stops)).toBe("rgb(190, 24, 93)");
    // Halfway between the first two stops.
    expect(scaleColor(15, 90, stops)).toBe("rgb(251, 200, 228)");
  });

  it("labels the legend with its two ends in numbers", () => {
    expect(legendEnds(12345)).toEqual(["12,345", "0"]);
  });

  it("gives country figures by the outline's names at country level, an empty world without legend below", () => {
    const buckets = [
      { code: "CN", name: "China", count: 120 },
      { code: "KR", name: "South Korea", count: 3 },
    ];
    const country = worldPicture("country", buckets, "dark");
    expect(country.max).toBe(120);
    expect(country.data.map((d) => [d.name, d.display, d.value])).toEqual([
      ["China", "中国", 120],
      ["Korea", "韩国", 3],
    ]);
    expect(country.theme).toBe(PALETTES.dark);
    expect(worldPicture("country", [], "light").max).toBe(1);
    const empty = worldPicture("region", buckets, "light");
    expect(empty.data).toEqual([]);
    expect(empty.max).toBeNull();
  });
});

describe("world canvas", () => {
  let host: HTMLDivElement;
  let picked: string[];
  let map: WorldCanvas;

  beforeEach(() => {
    // jsdom draws nothing: the canvas has no context here, the rest is real.
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    host = document.createElement("div");
    document.body.append(host);
    picked = [];
    map = new WorldCanvas(host, outline, (code) => picked.push(code));
    map.resize(900, 500);
    map.show(
      worldPicture(
        "country",
        [
          { code: "CN", name: "China", count: 120 },
          { code: "US", name: "United States", count: 40 },
        ],
        "light",
      ),
    );
  });

  afterEach(() => {
    map.dispose();
    host.remove();
  });

  const screenOf = (lon: number, lat: number) => toScreen(map.transform()!, ...at(lon, lat));
  const mouse = (type: string, [x, y]: [number, number], init: MouseEventInit = {}) =>
    map.canvas.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, bubbles: true, ...init }));
  const tip = () => host.querySelector('[role="tooltip"]') as HTMLElement;

  it("shows the hovered country's name and figure, 0 for a country without one, nothing over the sea", () => {
    mouse("mousemove", screenOf(116.4, 39.9));
    expect(tip().style.display).toBe("block");
    expect(tip().textContent).toBe("中国120 次扫码");
    mouse("mousemove", screenOf(103, 47)); // Mongolia
    expect(tip().textContent).toBe("蒙古0 次扫码");
    mouse("mousemove", screenOf(-30, 30));
    expect(tip().style.display).toBe("none");
    mouse("mousemove", screenOf(-77, 38.9));
    mouse("mouseleave", screenOf(-77, 38.9));
    expect(tip().style.display).toBe("none");
  });

  it("reports a click on a country with a figure, not on one without nor after a drag", () => {
    const click = (p: [number, number]) => {
      mouse("mousedown", p, { button: 0, buttons: 1 });
      mouse("mouseup", p, { button: 0 });
    };
    click(screenOf(116.4, 39.9));
    click(screenOf(103, 47));
    click(screenOf(-30, 30));
    expect(picked).toEqual(["CN"]);

    // Dragged from the United States: the map moves by the drag, nothing is picked.
    const from = screenOf(-77, 38.9);
    const to: [number, number] = [from[0] + 60, from[1] + 20];
    mouse("mousedown", from, { button: 0, buttons: 1 });
    mouse("mousemove", to, { buttons: 1 });
    mouse("mouseup", to, { button: 0 });
    expect(picked).toEqual(["CN"]);
    const moved = screenOf(-77, 38.9);
    expect(moved[0]).toBeCloseTo(to[0], 6);
    expect(moved[1]).toBeCloseTo(to[1], 6);
  });

  it("zooms about the pointer: the place under it stays, hit-testing follows", () => {
    const p = screenOf(116.4, 39.9);
    const before = map.transform()!;
    map.canvas.dispatchEvent(new WheelEvent("wheel", { clientX: p[0], clientY: p[1], deltaY: -100, cancelable: true }));
    map.canvas.dispatchEvent(new WheelEvent("wheel", { clientX: p[0], clientY: p[1], deltaY: -100, cancelable: true }));
    const after = map.transform()!;
    expect(after.scaleX / before.scaleX).toBeCloseTo(1.21, 6);
    const still = screenOf(116.4, 39.9);
    expect(still[0]).toBeCloseTo(p[0], 6);
    expect(still[1]).toBeCloseTo(p[1], 6);
    // Paris moved away from the pointer, and is still found where it is now drawn.
    expect(map.countryAtPoint(...screenOf(2.35, 48.85))?.code).toBe("FR");
    // A new picture starts from the whole world again.
    map.show(worldPicture("country", [], "light"));
    expect(map.transform()).toEqual(before);
  });
});
