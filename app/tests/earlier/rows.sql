-- Rows of a company kept by the earlier build: a journal entry (posted to gla and glm by the
-- ledger triggers), two clients, a supplier, a product, an invoice with its line and open
-- item, and a purchase, run against company 1 of a fresh installation of that build.
INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, Tjlh_type, Tjlh_tot_debit, Tjlh_tot_credit, Tjlh_memo, Tjlh_user)
VALUES (3, 1, 'OPEN-1', '2026-03-15', 'GL', 1250.75, 1250.75, 'Opening entry', 'ADMIN');
INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_account, Tjld_debit, Tjld_credit, Tjld_description)
VALUES (3, 1, 'OPEN-1', '2026-03-15', 1000, 1250.75, 0, 'Cash at bank');
INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_account, Tjld_debit, Tjld_credit, Tjld_description)
VALUES (3, 1, 'OPEN-1', '2026-03-15', 3100, 0, 1250.75, 'Owner capital');
INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov, Cli_country, Cli_terms, Cli_terr, Cli_tax_fed, Cli_tax_pro, Cli_date_created)
VALUES ('C100', 'Client One', '1 Main Street', 'Toronto', 'ON', 'Canada', 1, 'ON', 1, 1, '2026-03-01');
INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov, Cli_country, Cli_terms, Cli_terr, Cli_tax_fed, Cli_tax_pro, Cli_date_created)
VALUES ('C200', 'Client Deux', '2 rue Principale', 'Québec', 'QC', 'Canada', 1, 'QC', 1, 1, '2026-03-02');
INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_prov, Sup_country, Sup_date_created, Sup_current_bal)
VALUES ('S100', 'Supplier One', '9 Dock Road', 'Hamilton', 'ON', 'Canada', '2026-03-01', 565.00);
INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_um, Ivprod_tax1, Ivprod_tax2, Ivprod_date_created, Ivprod_sup1, Ivprod_inv_accnt, Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_price1)
VALUES ('HW', 'HAM16', 'Hammer 16 oz', 'EA', 1, 1, '2026-03-01', 'S100', 1300, 4000, 5000, 24.95);
INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, Fahdr_du_date, Fahdr_terms, Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, Fahdr_Sort)
VALUES ('1', '1001', 'C100', '2026-03-20', '2026-04-19', 1, 49.90, 2.50, 3.99, 56.39, 1001);
INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_tax1_code, Fadet_tax2_code, Fadet_price, Fadet_sales_accnt, Fadet_cost_accnt, Fadet_total, Fadet_tax1, Fadet_tax2)
VALUES ('1', '1001', 'HW', 'HAM16', 'Hammer 16 oz', 2, 2, 1, 1, 24.95, 4000, 5000, 49.90, 2.50, 3.99);
INSERT INTO arori (Reference, Client, Date, Due_date, Direct_cash_sale, Trx_type, Account1, Debit1, Account2, Credit2)
VALUES ('1001', 'C100', '2026-03-20', '2026-04-19', 0, 'I', 1200, 56.39, 4000, 56.39);
INSERT INTO apori (Reference, Supplier, Date, Due_date, Direct_cash_purchase, Trx_type, Account1, Debit1, Account2, Credit2)
VALUES ('P-77', 'S100', '2026-03-10', '2026-04-09', 0, 'P', 1300, 565.00, 2100, 565.00);
