// The profile photo is the largest centred square of the chosen image, scaled down.

export const AVATAR_SIZE = 512;

export interface SquareCrop {
  x: number;
  y: number;
  side: number;
}

export function centreSquare(width: number, height: number): SquareCrop {
  const side = Math.min(width, height);
  return { x: Math.floor((width - side) / 2), y: Math.floor((height - side) / 2), side };
}

export function loadImage(file: Blob): Promise<{ image: HTMLImageElement; release: () => void }> {
  const url = URL.createObjectURL(file);
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ image, release: () => URL.revokeObjectURL(url) });
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('The image could not be read'));
    };
    image.src = url;
  });
}

/** Draws the square onto a canvas; `round` masks it for the preview. */
export function drawSquare(canvas: HTMLCanvasElement, image: HTMLImageElement, size: number, round: boolean): void {
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext('2d');
  if (!context) return;
  const crop = centreSquare(image.naturalWidth, image.naturalHeight);
  context.clearRect(0, 0, size, size);
  context.save();
  if (round) {
    context.beginPath();
    context.arc(size / 2, size / 2, size / 2, 0, Math.PI * 2);
    context.clip();
  }
  context.drawImage(image, crop.x, crop.y, crop.side, crop.side, 0, 0, size, size);
  context.restore();
}

/** The cropped photo as a JPEG, the form it is uploaded in. */
export function croppedJpeg(image: HTMLImageElement): Promise<Blob> {
  const canvas = document.createElement('canvas');
  drawSquare(canvas, image, Math.min(AVATAR_SIZE, centreSquare(image.naturalWidth, image.naturalHeight).side), false);
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('The photo could not be cropped'))), 'image/jpeg', 0.9);
  });
}
