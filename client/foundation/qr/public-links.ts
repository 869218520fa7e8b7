// The public pages a project publishes, and the QR link dialog's inputs for each. People reach
// them from outside the application (a poster on site, a shared link), so the address is always
// the service's own: the page's origin is the desktop's private one, or a development server.

import { configuredServiceOrigin } from '$foundation/config/public-settings';

export type PublicRegister = 'inductions' | 'permits' | 'method_statements' | 'sds' | 'equipment';

export interface PublicRegisterInfo {
  key: PublicRegister;
  path: string;
  title: string;
  description: string;
  scanInstruction: string;
}

/** The registers that publish a public page, in the order they are offered. */
export const PUBLIC_REGISTERS: readonly PublicRegisterInfo[] = [
  {
    key: 'inductions',
    path: '/inductions/register',
    title: 'Induction QR & Link',
    description: 'Share this QR code or link for workers to self-register for site induction.',
    scanInstruction: 'Scan to begin site induction registration'
  },
  {
    key: 'permits',
    path: '/permits/register',
    title: 'Public Permits Register',
    description: 'Share this QR code or link to provide public access to the permits register (digital permit board).',
    scanInstruction: 'Scan to view the Permit Board'
  },
  {
    key: 'method_statements',
    path: '/method-statements/register',
    title: 'Public Method Statement Register',
    description: 'Share this QR code or link to provide public access to the method statement register.',
    scanInstruction: 'Scan to view the Method Statement Register'
  },
  {
    key: 'sds',
    path: '/sds',
    title: 'Public SDS Register',
    description: 'Share this QR code or link to provide public access to the SDS register.',
    scanInstruction: 'Scan to view the SDS Register'
  },
  {
    key: 'equipment',
    path: '/equipment/register',
    title: 'Public Equipment Register',
    description: 'Share this QR code or link to provide public access to the equipment register.',
    scanInstruction: 'Scan to view the Equipment Register'
  }
];

export function publicRegister(register: PublicRegister): PublicRegisterInfo {
  const info = PUBLIC_REGISTERS.find((row) => row.key === register);
  if (!info) throw new Error(`Unknown public register: ${register}`);
  return info;
}

/** What the QR link dialog is given (besides `open`). */
export interface PublicLink {
  url: string;
  title: string;
  description?: string;
  label?: string;
  sublabel?: string;
  pdfFilename?: string;
  copyable?: boolean;
}

/** The service's origin without a trailing slash. */
export function publicOrigin(): string {
  return configuredServiceOrigin().replace(/\/+$/, '');
}

/** `{origin}/{organisationId}-p/{projectId}`: the root of a project's public pages. */
export function publicProjectUrl(organisationId: string, projectId: string): string {
  return `${publicOrigin()}/${encodeURIComponent(organisationId)}-p/${encodeURIComponent(projectId)}`;
}

export function publicRegisterLink(
  register: PublicRegister,
  organisationId: string,
  projectId: string,
  projectName: string
): PublicLink {
  const info = publicRegister(register);
  return {
    url: `${publicProjectUrl(organisationId, projectId)}${info.path}`,
    title: info.title,
    description: info.description,
    label: projectName,
    sublabel: info.scanInstruction,
    pdfFilename: `${projectName} - ${info.title}`,
    copyable: true
  };
}

/** The project's own public page, offered from its dashboard. */
export function publicSiteLink(organisationId: string, projectId: string, projectName: string): PublicLink {
  return {
    url: publicProjectUrl(organisationId, projectId),
    title: 'Project Public Site',
    description: "Share a link or QR code to this project's public page",
    label: projectName,
    pdfFilename: projectName,
    copyable: true
  };
}
