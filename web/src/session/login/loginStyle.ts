export const LOGIN_STYLE_ID = "pelkor-login-style";

/**
 * The sign-in page's own style sheet (injected while the page is shown).
 * No blurred shadows: the first frame of the form pays for each blur it
 * draws (costly where the GPU is emulated), so the card stands on its border
 * and the logo's glow is drawn as soft rings; the one gradient glow is the
 * orb over a flat background.
 */
export function loginStyleSheet([identity, action]: [string, string], popoverBg: string): string {
  return `
.login-root { position: fixed; inset: 0; overflow: auto; color: #fff; }
.login-bg { background: #0b1110; }
.login-orb { position: absolute; width: 34rem; height: 34rem; left: 50%; top: 40%; transform: translate(-50%, -50%);
  border-radius: 9999px; background: radial-gradient(circle, ${identity}59 0%, ${identity}26 30%, ${action}14 50%, transparent 70%);
  pointer-events: none; }
.login-center { position: relative; min-height: 100%; display: flex; flex-direction: column; align-items: center;
  justify-content: center; padding: 2rem 1rem; }
.login-card { width: 100%; max-width: 26rem; padding: 2rem; border-radius: 1.25rem;
  background: rgba(20, 24, 29, 0.8); border: 1px solid rgba(255, 255, 255, 0.08); }
.login-logo-box { width: 48px; height: 48px; border-radius: 14px; display: flex; align-items: center; justify-content: center; overflow: hidden; }
.logo-glow { box-shadow: 0 0 0 1px ${identity}80, 0 0 0 5px ${identity}2e, 0 0 0 10px ${identity}14; }
.btn-gradient { background-image: linear-gradient(135deg, ${identity}, ${action}); }
.login-sso-notice { padding: 0.75rem 1rem; border-radius: 0.75rem; font-size: 0.875rem; line-height: 1.5;
  background: ${identity}33; border: 1px solid ${identity}66; }
.login-sso-btn { width: 44px; height: 44px; border-radius: 9999px; display: flex; align-items: center; justify-content: center;
  border: 1px solid rgba(255, 255, 255, 0.15); transition: opacity 150ms, transform 150ms; }
.login-sso-btn:hover { transform: translateY(-1px); }
.login-sso-btn:focus-visible { outline: 2px solid ${identity}; outline-offset: 3px; }
.login-sso-dim { opacity: 0.35; }
.login-sso-starting { animation: login-pulse 1s ease-in-out infinite; }
@keyframes login-pulse { 0%, 100% { transform: scale(1); } 50% { transform: scale(1.08); } }
.login-autocomplete-popover { background: ${popoverBg}; color: #fff; }
@media (prefers-reduced-motion: reduce) { .login-sso-starting { animation: none; } }
`;
}
