-- Amounts of the establishment that scripts/test-windows.sh runs through both builds: every
-- entry table filled with figures that have decimals, negatives and large values, so that the
-- tables exercise the French number formats.
UPDATE charge SET
  groupe1 = numSSI * 104321.37, groupe2 = numSSI * 20450.5, groupe3 = 3100.25 + numSSI * 77.1,
  groupe4 = numSSI * 912.4, credexc = -(numSSI * 150.75), recsubs = -(numSSI * 820.15),
  recsubs_smur = CASE numSI WHEN 2 THEN -1200.5 ELSE 0 END, repr111 = -(numSSI * 33.3),
  recsubs_aut = -(numSSI * 41.05), nbuo = 1000 + numSSI * 250, ces = numSSI * 0.75,
  persmed = numSSI * 41000.1, persmed_b = 1, med_ded_mad = -(numSSI * 12.5), med_suppl_mad = numSSI * 7.25,
  reconst_hono = numSSI * 19.9, recsubs_pmed = 0, persnonmed = numSSI * 63000.45, persnonmed_b = 1,
  nmed_ded_mad = -(numSSI * 9.5), nmed_suppl_mad = numSSI * 4.75, recsubs_pnmed = 0,
  UO = 'Unité n°' || numSSI;
UPDATE recollement SET compte603 = 15432.1, compte672 = -2500.75, compte675 = 980.5, medgratuit = 120.25,
  autres_dep = 3456.78;
INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU)
  SELECT finess, annee, numSSI, numSSI * 1.5, numSSI % 3, 0.5, 0.25, numSSI % 2 FROM SSI;
INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, ces)
  SELECT s.finess, s.annee, s.numSSI, c.numcatpers, s.numSSI * 0.5, c.numcatpers * 2.25, 0.1 * s.numSSI,
         c.numcatpers, 1.75, 0.5
  FROM SSI s, catpers c;
INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo)
  SELECT m.finess, m.annee, m.numSSI, c.numSSI, (m.numSSI * 7 + c.numSSI * 3) % 50 * 12.5
  FROM SSI m, SSI c WHERE m.numSI IN (4, 6) AND c.numSI IN (1, 2);
