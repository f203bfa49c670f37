// The enterprise's identity-provider federations. Secrets are kept only here;
// the list answer carries a presence flag instead of the value.
import { enterpriseState } from "../../enterprise-state.ts";
import { SEED_IDS } from "../../state.ts";

export type SsoProtocol = "oidc" | "saml";

export interface SsoConfig {
  id: string;
  name: string;
  provider: SsoProtocol;
  isEnabled: boolean;
  enforceLogin: boolean;
  updatedAt: string;
  config: {
    issuer?: string;
    clientId?: string;
    clientSecret?: string;
    discoveryUrl?: string;
    idpEntityId?: string;
    idpSsoUrl?: string;
    idpX509Cert?: string;
  };
}

export const ssoConfigs = enterpriseState<SsoConfig[]>("sso", {
  empty: () => [],
  seed: (s) => ({
    orgs: {
      [SEED_IDS.demoOrg]: [
        {
          id: s.prng.id("sso"),
          name: "集团 ADFS",
          provider: "saml",
          isEnabled: false,
          enforceLogin: false,
          updatedAt: s.ago(9 * 86_400_000),
          config: {
            idpEntityId: "https://adfs.brand-demo.example/adfs/services/trust",
            idpSsoUrl: "https://adfs.brand-demo.example/adfs/ls/",
            idpX509Cert: `-----BEGIN CERTIFICATE-----\nMIIC${s.prng.hex(48)}\n-----END CERTIFICATE-----`,
          },
        },
      ],
    },
  }),
});
