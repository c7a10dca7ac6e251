// The receipt of tools/slipview/tests/client-receipt.bin, as a generic ESC/POS client prints it:
// @point-of-sale/receipt-printer-encoder 4.0.1 (npm) for an 80 mm printer of 48 columns, images
// in column mode.  Regenerate: npm install @point-of-sale/receipt-printer-encoder@4.0.1, then
// node client-receipt.mjs column client-receipt.bin
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';
import { writeFileSync } from 'fs';
class ImageData { constructor(data, width, height) { this.data = data; this.width = width; this.height = height; } }
// A 96 x 48 logo: a frame with a filled circle.
const w = 96, h = 48, px = new Uint8ClampedArray(w * h * 4);
for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
  const frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
  const disc = (x - 48) ** 2 + (y - 24) ** 2 < 15 ** 2;
  const v = frame || disc ? 0 : 255, i = (y * w + x) * 4;
  px[i] = px[i + 1] = px[i + 2] = v; px[i + 3] = 255;
}
const mode = process.argv[2] || 'raster';
const e = new ReceiptPrinterEncoder({ printerModel: 'epson-tm-t20iii', imageMode: mode });
const bytes = e.initialize()
  .align('center').image(new ImageData(px, w, h), w, h, 'threshold').newline()
  .size(2, 2).bold(true).line('CORNER CAFE').bold(false).size(1, 1)
  .line('12 Station Road')
  .align('left').rule()
  .table([{ width: 36, align: 'left' }, { width: 11, align: 'right' }],
         [['2 x Espresso', '5,00'], ['1 x Croissant', '2,40']])
  .rule()
  .bold(true).table([{ width: 36, align: 'left' }, { width: 11, align: 'right' }], [['TOTAL', 'EUR 7,40']]).bold(false)
  .align('right').underline(true).line('paid by card').underline(false)
  .align('center').barcode('R-000042', 'code128', 60).newline()
  .qrcode('https://example.com/r/42', 2, 6, 'm').newline()
  .invert(true).line(' thank you ').invert(false)
  .cut().encode();
writeFileSync(process.argv[3] || 'receipt.bin', bytes);
console.log(bytes.length);
