// The words of each template type and of template choices elsewhere in the product.

import type { WorkflowTemplate, WorkflowTemplateType } from './types';

interface TypeTexts {
  /** "Progress Claim", as in "Progress Claim Workflow Templates". */
  name: string;
  description: string;
}

const TYPE_TEXTS: Record<WorkflowTemplateType, TypeTexts> = {
  progress_claim: { name: 'Progress Claim', description: 'Configure multi-step approval workflows for progress claim submissions.' },
  variation: { name: 'Variation', description: 'Configure multi-step approval workflows for variation submissions.' },
  contract_execution: { name: 'Contract Execution', description: 'Configure multi-step approval workflows for contract execution.' },
  submittal: { name: 'Submittal', description: 'Configure multi-step approval workflows for submittal reviews.' }
};

export const sectionTitle = (type: WorkflowTemplateType) => `${TYPE_TEXTS[type].name} Workflow Templates`;
export const sectionDescription = (type: WorkflowTemplateType) => TYPE_TEXTS[type].description;
export const emptyTitle = (type: WorkflowTemplateType) => `No ${sectionTitle(type)}`;

/** A template as offered in a choice: its name and whose it is. */
export function templateChoiceLabel(template: Pick<WorkflowTemplate, 'name' | 'projectId'>): string {
  return `${template.name} ${template.projectId ? '(Project)' : '(Organisation)'}`;
}

/**
 * The templates a project may choose for a type: its own, then the organisation's it has switched
 * on, each list by name.
 */
export function templateChoices(
  projectTemplates: readonly WorkflowTemplate[],
  organisationTemplates: readonly WorkflowTemplate[],
  type: WorkflowTemplateType
): { id: string; label: string }[] {
  const byName = (a: WorkflowTemplate, b: WorkflowTemplate) => a.name.localeCompare(b.name);
  const own = projectTemplates.filter((template) => template.templateType === type).sort(byName);
  const shared = organisationTemplates.filter((template) => template.templateType === type && template.isActive === true).sort(byName);
  return [...own, ...shared].map((template) => ({ id: template.id, label: templateChoiceLabel(template) }));
}

export const stepCountText = (count: number) => `${count} ${count === 1 ? 'step' : 'steps'}`;
