export const PRODUCT_ID = "quorin";
export const APP_NAME = "Pelkor Quorin";
export const DOCUMENT_TITLE = "Pelkor Quorin · 赋码中台";
export const LOGO_URL = "/logo.svg";
