// Labels of the platform's scan and traffic channels, as the console shows
// them and as the simulator writes them into its insight texts.

export const CHANNEL_LABELS: Record<string, string> = {
  amazon: "Amazon",
  tiktok: "TikTok",
  wechat: "微信",
  offline: "线下",
  dtc_store: "独立站",
  qr: "二维码",
  nfc: "NFC",
  short_link: "短链",
  direct: "直接",
  web: "网页",
  none: "直接",
};
