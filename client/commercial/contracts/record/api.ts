// The contract record's addresses: the client routes of its tabs and the layout's page data.

const segment = encodeURIComponent;

/** Invalidating this reloads the contract's layout and the tab pages that read the contract. */
export const CONTRACT_DEPENDENCY = 'app:contract';

/** The client address of the contract (it opens the "Progress Claims" tab). */
export const contractAddress = (organisationId: string, projectId: string, contractId: string) =>
  `/${segment(organisationId)}/${segment(projectId)}/contracts/${segment(contractId)}`;

export const registerAddress = (organisationId: string, projectId: string) =>
  `/${segment(organisationId)}/${segment(projectId)}/contracts/register`;

export const layoutPath = (organisationId: string, projectId: string, contractId: string) =>
  `/api/project/${segment(organisationId)}/${segment(projectId)}/contracts/${segment(contractId)}/layout`;
