// Small answer shapes shared by the console and the simulator. A shape is a
// check of what a page relies on (lists are lists, records are records, the
// fields it reads have the right kind); it is typed against the contract's
// record types so a shape and its type cannot drift apart.

export interface Shape<T> {
  /** null when `value` fits; else where and what ("[3].token: 应为文本"). */
  readonly check: (value: unknown, at: string) => string | null;
  /** Carries the type; never set. */
  readonly _type?: T;
}

function shape<T>(check: (value: unknown, at: string) => string | null): Shape<T> {
  return { check };
}

function where(at: string): string {
  return at ? `${at}: ` : "";
}

const kind = <T>(test: (v: unknown) => boolean, name: string): Shape<T> =>
  shape((v, at) => (test(v) ? null : `${where(at)}应为${name}`));

export const str = kind<string>((v) => typeof v === "string", "文本");
export const num = kind<number>((v) => typeof v === "number" && Number.isFinite(v), "数字");
export const bool = kind<boolean>((v) => typeof v === "boolean", "布尔值");
/** A time: milliseconds or an ISO text. */
export const time = kind<number | string>(
  (v) => typeof v === "string" || (typeof v === "number" && Number.isFinite(v)),
  "时间",
);
export const numOrStr = kind<number | string>((v) => typeof v === "string" || typeof v === "number", "数字或文本");
export const any: Shape<unknown> = shape(() => null);

export function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** Absent (undefined or null) or fitting `inner`. */
export function optional<T>(inner: Shape<T>): Shape<T | undefined> {
  return shape((v, at) => (v === undefined || v === null ? null : inner.check(v, at)));
}

export function list<T>(item: Shape<T>): Shape<T[]> {
  return shape((v, at) => {
    if (!Array.isArray(v)) return `${where(at)}应为列表`;
    for (let i = 0; i < v.length; i++) {
      const problem = item.check(v[i], `${at}[${i}]`);
      if (problem) return problem;
    }
    return null;
  });
}

type Fields<T> = { [K in keyof T]?: Shape<T[K]> };

/** An object whose listed fields fit; other fields are not looked at. */
export function record<T>(fields: Fields<T>): Shape<T> {
  const entries = Object.entries(fields) as Array<[string, Shape<unknown>]>;
  return shape((v, at) => {
    if (!isRecord(v)) return `${where(at)}应为对象`;
    for (const [key, field] of entries) {
      const problem = field.check(v[key], at ? `${at}.${key}` : key);
      if (problem) return problem;
    }
    return null;
  });
}

/** An object used as a map: every value fits `value`. */
export function dict<V>(value: Shape<V>): Shape<Record<string, V>> {
  return shape((v, at) => {
    if (!isRecord(v)) return `${where(at)}应为对象`;
    for (const [key, item] of Object.entries(v)) {
      const problem = value.check(item, at ? `${at}.${key}` : key);
      if (problem) return problem;
    }
    return null;
  });
}

/** One of the given shapes. */
export function either<A, B>(a: Shape<A>, b: Shape<B>): Shape<A | B> {
  return shape((v, at) => {
    const first = a.check(v, at);
    return first === null ? null : b.check(v, at) === null ? null : first;
  });
}

/** An answer that may also be empty (204). */
export function orEmpty<T>(inner: Shape<T>): Shape<T | undefined> {
  return shape((v, at) => (v === undefined ? null : inner.check(v, at)));
}

/** null when `value` fits `s`, else the first problem found. */
export function checkShape<T>(s: Shape<T>, value: unknown): string | null {
  if (value === undefined) {
    const problem = s.check(value, "");
    return problem === null ? null : "答复为空";
  }
  return s.check(value, "");
}

/** A type guard from a shape. */
export function fits<T>(s: Shape<T>, value: unknown): value is T {
  return s.check(value, "") === null;
}
