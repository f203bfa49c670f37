export const RAIL_WIDTH = 72;
export const MENU_WIDTH = 208;
const MENU_GAP = 6;
const EDGE = 8;

export interface MenuAnchor {
  left: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
  /** Corner the menu grows from. */
  origin: "top left" | "bottom left";
}

/**
 * Places a group menu beside its rail button: buttons in the lower half of
 * the window anchor the menu's bottom edge, the others its top edge.
 */
export function menuAnchor(button: { top: number; bottom: number }, windowHeight: number): MenuAnchor {
  const left = RAIL_WIDTH + MENU_GAP;
  const maxHeight = Math.round(windowHeight * 0.7);
  if (button.top > windowHeight / 2) {
    return { left, bottom: Math.max(EDGE, windowHeight - button.bottom), maxHeight, origin: "bottom left" };
  }
  return { left, top: Math.max(EDGE, button.top), maxHeight, origin: "top left" };
}
