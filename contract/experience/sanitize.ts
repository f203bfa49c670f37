// Cleaning of a CustomHtml module. Regular-expression cleaning is bypassable
// (split tags, encoded schemes), so the HTML goes through a real parser
// (sanitize-html over htmlparser2, identical in the browser and in Node) with
// an allow-list of tags, attributes and URL schemes. Everything else is
// dropped; the elements that may carry active content go with their content.
import sanitizeHtml from "sanitize-html";

const ALLOWED_TAGS = [
  "p",
  "br",
  "hr",
  "b",
  "i",
  "strong",
  "em",
  "u",
  "s",
  "small",
  "sub",
  "sup",
  "mark",
  "span",
  "div",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "ul",
  "ol",
  "li",
  "blockquote",
  "pre",
  "code",
  "a",
  "img",
  "figure",
  "figcaption",
  "table",
  "thead",
  "tbody",
  "tr",
  "th",
  "td",
];

// Removed together with everything inside them. The first nine are the
// historical floor; the rest hold markup (SVG animation, templates, embedded
// documents) that must not leak out as children.
const REMOVED_WITH_CONTENT = [
  "script",
  "iframe",
  "object",
  "embed",
  "link",
  "meta",
  "base",
  "form",
  "style",
  "svg",
  "math",
  "template",
  "noscript",
  "noembed",
  "noframes",
  "xmp",
  "plaintext",
  "title",
  "textarea",
  "select",
  "option",
  "button",
  "frameset",
  "frame",
  "applet",
];

const URL_ATTRIBUTES = new Set(["href", "src", "xlink:href"]);
const SAFE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);
const SAFE_IMAGE_DATA = /^data:image\/(png|jpe?g|gif|webp);/;

/**
 * A URL attribute that could run code becomes "#": control characters and
 * spaces are ignored (browsers skip them inside a scheme), then anything with
 * a scheme other than http(s), mailto and tel is refused; an image may also
 * use a raster data: URL.
 */
export function safeUrl(value: string, tag: string): string {
  const compact = value.replace(/[\u0000-\u0020\u007f-\u009f]+/g, "").toLowerCase();
  if (compact === "") return "";
  const scheme = /^([a-z][a-z0-9+.-]*:)/.exec(compact)?.[1];
  if (!scheme) return compact.startsWith("//") ? "#" : value;
  if (SAFE_SCHEMES.has(scheme)) return value;
  if (tag === "img" && SAFE_IMAGE_DATA.test(compact)) return value;
  return "#";
}

const OPTIONS: sanitizeHtml.IOptions = {
  allowedTags: ALLOWED_TAGS,
  // No class, id or style: they would let content dress up as the page's own
  // parts (a fake authenticity badge) or cover them.
  allowedAttributes: {
    a: ["href", "title", "target", "rel"],
    img: ["src", "alt", "width", "height", "title"],
    td: ["colspan", "rowspan"],
    th: ["colspan", "rowspan"],
    "*": ["title", "lang", "dir"],
  },
  allowedSchemes: ["http", "https", "mailto", "tel"],
  allowedSchemesByTag: { img: ["http", "https", "data"] },
  allowedSchemesAppliedToAttributes: ["href", "src", "cite"],
  allowProtocolRelative: false,
  disallowedTagsMode: "discard",
  nonTextTags: REMOVED_WITH_CONTENT,
  parseStyleAttributes: false,
  transformTags: {
    "*": (tagName, attribs) => {
      const out: Record<string, string> = {};
      for (const [name, value] of Object.entries(attribs)) {
        out[name] = URL_ATTRIBUTES.has(name.toLowerCase()) ? safeUrl(value, tagName) : value;
      }
      // An image without a text alternative is decorative to assistive technology.
      if (tagName === "img" && out.alt === undefined) out.alt = "";
      // A link opening a new page must not hand it this page.
      if (tagName === "a" && out.target !== undefined) {
        out.target = "_blank";
        out.rel = "noopener noreferrer";
      }
      return { tagName, attribs: out };
    },
  },
};

/** Cleans the HTML of a CustomHtml module; the result is safe to place in the page unescaped. */
export function cleanCustomHtml(html: string): string {
  return sanitizeHtml(html, OPTIONS);
}
