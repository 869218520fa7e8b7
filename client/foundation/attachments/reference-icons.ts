// One line icon per reference type; a type this client does not know gets the document's.

import type { Component } from 'svelte';
import Calendar from '@lucide/svelte/icons/calendar';
import ClipboardCheck from '@lucide/svelte/icons/clipboard-check';
import File from '@lucide/svelte/icons/file';
import FileCheck from '@lucide/svelte/icons/file-check';
import FilePenLine from '@lucide/svelte/icons/file-pen-line';
import FileText from '@lucide/svelte/icons/file-text';
import FlaskConical from '@lucide/svelte/icons/flask-conical';
import Image from '@lucide/svelte/icons/image';
import ListChecks from '@lucide/svelte/icons/list-checks';
import Mail from '@lucide/svelte/icons/mail';
import Megaphone from '@lucide/svelte/icons/megaphone';
import NotebookPen from '@lucide/svelte/icons/notebook-pen';
import Package from '@lucide/svelte/icons/package';
import Presentation from '@lucide/svelte/icons/presentation';
import ShieldCheck from '@lucide/svelte/icons/shield-check';
import TriangleAlert from '@lucide/svelte/icons/triangle-exclamation-point';
import Truck from '@lucide/svelte/icons/truck';
import UserCheck from '@lucide/svelte/icons/user-check';
import Users from '@lucide/svelte/icons/users';
import Eye from '@lucide/svelte/icons/eye';
import { FILE_TYPE, type ReferenceType } from './reference-types';

export type Icon = Component<{ size?: number; 'aria-hidden'?: boolean | 'true' | 'false' }>;

const ICONS: Record<ReferenceType, Icon> = {
  document: FileText,
  whiteboard: Presentation,
  contract: FilePenLine,
  meeting: Users,
  observation: Eye,
  mail: Mail,
  submittal: FileCheck,
  incident: TriangleAlert,
  inspection: ClipboardCheck,
  permit: ShieldCheck,
  method_statement: ListChecks,
  induction: UserCheck,
  sds: FlaskConical,
  equipment: Truck,
  booking: Calendar,
  site_message: Megaphone,
  site_diary: NotebookPen,
  'project-photo': Image,
  procurement: Package
};

export function referenceIcon(type: string): Icon {
  if (type === FILE_TYPE) return File;
  return (ICONS as Record<string, Icon>)[type] ?? FileText;
}
