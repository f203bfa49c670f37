// Built-in texts of the sign-in form (the console ships no "auth" translation file).
export const LOGIN_TEXTS = {
  "login.company": "公司名称",
  "login.companyPlaceholder": "请输入公司名称",
  "login.username": "用户名",
  "login.usernamePlaceholder": "请输入用户名",
  "login.password": "密码",
  "login.passwordPlaceholder": "请输入密码",
  "login.fillAll": "请填写所有字段",
  "login.signIn": "登录",
  "login.signingIn": "登录中...",
  "login.savePasswordPrompt": "是否保存密码到本设备？",
  "login.savePasswordYes": "保存",
  "login.savePasswordNo": "不保存",
  "login.savedPasswordHint": "已保存密码 · 点击清除",
  "login.ssoEnforced": "该企业已启用强制 SSO 登录,请使用下方第三方账号登录",
  "login.clearHistory": "清除本设备登录历史",
  "login.enterprise": "企业:",
  "login.registerLink": "没有账号？立即注册",
  "login.dataProtected": "您的数据受 AES-256 加密保护",
  "login.featureSecurity": "🔒 企业级安全",
  "login.featureMultiAccount": "👥 多账号管理",
  "login.featureCloudSync": "☁️ 云端同步",
  "login.loginFailed": "登录失败,请重试",
  or: "或",
  "login.orUseSso": "使用第三方账号登录",
  "login.ssoNeedCompany": "请先输入公司名称,再使用第三方账号登录",
  "loginWith.feishu": "使用飞书登录",
  "loginWith.dingtalk": "使用钉钉登录",
  "loginWith.wecom": "使用企业微信登录",
  showPassword: "显示密码",
  hidePassword: "隐藏密码",
} as const;

export type LoginTextKey = keyof typeof LOGIN_TEXTS;
/** Translation function: key and built-in default in, text out. */
export type Translate = (key: LoginTextKey, defaultValue: string) => string;

export const builtInTranslate: Translate = (_key, defaultValue) => defaultValue;
